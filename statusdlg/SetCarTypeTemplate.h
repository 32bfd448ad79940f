// Dialog template 134 of the status dialog, as data, with the ids of its controls.
#pragma once

#include "platform/Dialog.h"

namespace statusdlg {

enum SetCarTypeId : int {
    kSetCarTypeTemplateId = 134,
    kIdProgress = 1008,     // firmware write progress, smooth bar
    kIdMessageText = 1009,  // the message of the state shown
    kIdClose = 1015,        // "Close"
};

// A pop-up without caption, 221 by 102 dialog units: the message text, the hidden progress
// bar and the "Close" button. (The target's font, "MS Shell Dlg" at 20 points, is not part
// of the platform's templates.)
plat::DialogTemplate SetCarTypeTemplate();

}  // namespace statusdlg
