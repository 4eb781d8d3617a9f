#include "core/WindowLoad.h"

namespace vyra {

bool WindowLoad::load()
{
    ++m_loads;
    return Form_Load();
}

}  // namespace vyra
