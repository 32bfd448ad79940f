#include "statusdlg/SetCarTypeTemplate.h"

namespace statusdlg {

using plat::ControlKind;

plat::DialogTemplate SetCarTypeTemplate() {
    // Rectangles are left, top, right, bottom in dialog units.
    return {kSetCarTypeTemplateId,
            u"",
            221,
            102,
            {
                {kIdMessageText,
                 ControlKind::Static,
                 u"CARTYPE이 다시 설정 되었습니다.",
                 {8, 9, 207, 40},
                 true},
                {kIdProgress, ControlKind::Progress, u"", {8, 51, 163, 65}, false},
                {kIdClose, ControlKind::Button, u"Close", {125, 74, 159, 84}, true},
            },
            u"MS Shell Dlg",
            20};
}

}  // namespace statusdlg
