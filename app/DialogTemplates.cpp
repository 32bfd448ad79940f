#include "app/DialogTemplates.h"

#include "app/TripIds.h"

using plat::ControlKind;

plat::DialogTemplate TripDialogTemplate() {
    return {102,
            u"",
            381,
            256,
            {
                {trip::kIdLogList, ControlKind::ListBox, u"", {7, 7, 374, 200}, true},
                {trip::kIdInstall, ControlKind::Button, u"Install", {7, 210, 80, 230}, true},
                {trip::kIdCheck, ControlKind::Button, u"check", {90, 210, 160, 230}, true},
                {trip::kIdBit, ControlKind::Button, u"bit", {170, 210, 240, 230}, true},
            },
            u"MS Sans Serif",
            9};
}
