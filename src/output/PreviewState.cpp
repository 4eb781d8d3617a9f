/*
 * Gets the shared preview state from the application's subsystem states.
 */
#include "output/PreviewState.h"

#include "core/AppState.h"

namespace vyra {

PreviewState& previewState()
{
    return app().subsystemState<PreviewState>();
}

}  // namespace vyra
