#include "statusdlg/SetCarType.h"

#include <algorithm>
#include <string>

#include "platform/Text.h"
#include "statusdlg/CarNames.h"
#include "statusdlg/SetCarTypeTemplate.h"

namespace statusdlg {

namespace {

// The dialog covers the largest screen on every head unit.
constexpr int kShownWidth = 1024, kShownHeight = 600;
// Totals below this are the erase phase's few attempts, which should not move the bar.
constexpr int kMinProgressTotal = 10;
constexpr int kInstallRange = 100;

constexpr const char* kCarTypeSetFormat = " %s (%d)로 설정 되었습니다.\n재부팅해 주십시오.";
constexpr const char* kInstallingFormat =
    " %s (%X)를 설치중입니다.\n설치가 끝나면 재부팅 메시지가 나옵니다.\n잠시만 기다려 주십시오";
constexpr const char16_t* kWrongFirmwareText =
    u"현재 트립과 트립 펌웨어가 다릅니다.\n 트립다운로더에서 올바른 제품을 선택해 주세요. \n";

}  // namespace

CSetCarType::CSetCarType()
    : plat::Dialog(SetCarTypeTemplate()), m_pProgress(GetDlgItem(kIdProgress)) {}

bool CSetCarType::ShowState(int state) {
    if (state != kStateCarTypeSet && state != kStateInstalling && state != kStateMessage &&
        state != kStateWrongFirmware)
        return false;
    plat::SetWindowPos(GetSafeHwnd(), plat::kHwndTopMost, 0, 0, kShownWidth, kShownHeight,
                       plat::SWP_SHOWWINDOW);
    const std::string name = plat::ToUtf8(CarTypeName(m_nShownCarType, m_nShownCarYear));
    switch (state) {
        case kStateCarTypeSet:
            SetDlgItemText(kIdMessageText,
                           plat::FormatW(kCarTypeSetFormat, name.c_str(), m_nShownCarType));
            ShowControl(kIdProgress, false);
            ShowControl(kIdClose, true);
            break;
        case kStateInstalling: {
            m_pProgress->SetRange(0, kInstallRange);
            m_pProgress->SetPos(0);
            const int32_t version = m_pOwner ? m_pOwner->SelectedFirmwareVersion() : 0;
            SetDlgItemText(kIdMessageText,
                           plat::FormatW(kInstallingFormat, name.c_str(), unsigned(version)));
            ShowControl(kIdProgress, true);
            ShowControl(kIdClose, false);
            break;
        }
        case kStateMessage:
            ShowControl(kIdProgress, false);
            SetDlgItemText(kIdMessageText, m_strMessage);
            break;
        case kStateWrongFirmware:
            SetDlgItemText(kIdMessageText, kWrongFirmwareText);
            ShowControl(kIdProgress, false);
            ShowControl(kIdClose, true);
            break;
    }
    plat::InvalidateRect(GetSafeHwnd(), nullptr, true);
    return true;
}

void CSetCarType::ShowFailure(plat::WStringView text) {
    m_strMessage = plat::WString(text);
    ShowState(kStateMessage);
    ShowControl(kIdClose, true);
}

void CSetCarType::SetProgress(int done, int total) {
    if (total < kMinProgressTotal) return;
    // The bar keeps its position inside the range, as the target's control does.
    m_pProgress->SetRange(0, total);
    m_pProgress->SetPos(std::clamp(done, 0, total));
    plat::InvalidateRect(GetSafeHwnd(), nullptr, false);
}

plat::LRESULT CSetCarType::WindowProc(plat::UINT message, plat::WPARAM wParam,
                                      plat::LPARAM lParam) {
    if (message == plat::WM_COMMAND && plat::LoWord(wParam) == kIdClose) {
        OnCloseButton();
        return 0;
    }
    return plat::Dialog::WindowProc(message, wParam, lParam);
}

void CSetCarType::OnCloseButton() {
    plat::SetWindowPos(GetSafeHwnd(), plat::kHwndTopMost, 0, 0, 0, 0,
                       plat::SWP_NOMOVE | plat::SWP_HIDEWINDOW);
}

}  // namespace statusdlg
