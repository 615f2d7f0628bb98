#pragma once

#include "settings/SaverSetting.h"

#include <ostream>

// Prints the record one line per field, in the record's order, as "Field=value": Booleans as 0 or
// 1, integers and colours in decimal, strings as read, Transitions as the enabled style numbers
// ascending and comma-separated, and each list as "Field.Count=N" followed by "Field[i]=entry".
void DumpSettings(const TSaverSetting& settings, std::ostream& out);
