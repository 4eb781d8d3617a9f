#pragma once
// The main window's small firm with the equipment of its sites added: access-card batches, alarm
// lines with and without numbers, site codes, and material lines of open and invoiced orders.

#include "support/KundeSeed.h"

namespace vyra::test {

struct SiteSeed : KundeSeed {
    int produkt = 0;              // a product delivered to anleggTo
    int installatør = 0;
    int kortNy = 0, kortGammel = 0, kortUdatert = 0;  // batches of anleggTo
    int alarmUten = 0, alarm9 = 0, alarm10 = 0;        // alarm lines of anleggTo
    int oppdragGodkjent = 0;      // an approved order of anleggTo
    int materiellGodkjent = 0;    // its material line
};

// Seeds the main window's firm and adds the site equipment.
SiteSeed seedAnlegg(Db& db);

// A remark of 60 characters: the lists show its first 50.
QString langMerknad();

}  // namespace vyra::test
