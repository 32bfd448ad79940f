// The dialog templates of the program, as data: template 102 is the trip window.
#pragma once

#include "platform/Dialog.h"

// A borderless pop-up of 381 by 256 dialog units with four hidden controls: the diagnostic
// log list and the "Install", "check" and "bit" buttons.
plat::DialogTemplate TripDialogTemplate();
