// Another program's window, driven as a user and as Windows would, for the
// packages' checks under Wine (e2e_windows.sh):
//   window_control TITLE                  one line per visible control:
//                                         "[x]" or "[ ]" for a check box,
//                                         "-" else, a tab, its text on one
//                                         line without the access-key marks
//   window_control TITLE press TEXT       clicks the visible control of this
//                                         text
//   window_control TITLE changed SETTING  tells the window that the system's
//                                         setting changed, as Windows tells
//                                         every window (WM_SETTINGCHANGE):
//                                         "ImmersiveColorSet" for the colours
// Ends with 1 when there is no such window or control.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring textOf(HWND control)
{
    // Asked of the control itself: GetWindowText gives only the text that
    // Windows keeps for a control of another program, which an edit control
    // (the licence's) does not keep there.
    DWORD_PTR length = 0;
    SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    std::wstring text(size_t(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(size_t(copied));
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'&' || (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
            continue;
        shown += (c == L'\r' || c == L'\n' || c == L'\t') ? L' ' : c;
    }
    return shown;
}

// "[x]", "[ ]", or "-" when the control is no check box.
const char *stateOf(HWND control)
{
    wchar_t kind[32] = {};
    GetClassNameW(control, kind, 32);
    const LONG style = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    if (lstrcmpiW(kind, L"Button") != 0 || (style != BS_CHECKBOX && style != BS_AUTOCHECKBOX))
        return "-";
    return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "[x]" : "[ ]";
}

std::vector<HWND> visibleControls(HWND window)
{
    std::vector<HWND> controls;
    EnumChildWindows(
        window,
        [](HWND control, LPARAM list) {
            if (IsWindowVisible(control))
                reinterpret_cast<std::vector<HWND> *>(list)->push_back(control);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

// The top-level window of this title, spaces at its end aside (NSIS adds one
// on its later pages).
HWND windowTitled(const std::wstring &title)
{
    struct Search
    {
        const std::wstring &title;
        HWND found = nullptr;
    } search{title};
    EnumWindows(
        [](HWND window, LPARAM data) {
            auto &search = *reinterpret_cast<Search *>(data);
            std::wstring text = textOf(window);
            text.erase(text.find_last_not_of(L' ') + 1);
            if (text != search.title)
                return TRUE;
            search.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string utf8(const std::wstring &text)
{
    std::string bytes(size_t(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()),
                                                 nullptr, 0, nullptr, nullptr)),
                      '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), int(bytes.size()),
                        nullptr, nullptr);
    return bytes;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring command = argc == 4 ? argv[2] : L"";
    if (argc != 2 && command != L"press" && command != L"changed") {
        std::fprintf(stderr, "usage: window_control TITLE [press TEXT | changed SETTING]\n");
        return 2;
    }
    const HWND window = windowTitled(argv[1]);
    if (!window)
        return 1;
    if (command == L"changed") {
        SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, LPARAM(argv[3]), SMTO_ABORTIFHUNG, 5000,
                            nullptr);
        return 0;
    }
    for (const HWND control : visibleControls(window)) {
        if (argc == 2) {
            std::printf("%s\t%s\n", stateOf(control), utf8(textOf(control)).c_str());
        } else if (textOf(control) == argv[3]) {
            // Posted: a page's button may start work that answers no
            // message until it is done.
            PostMessageW(control, BM_CLICK, 0, 0);
            return 0;
        }
    }
    return argc == 2 ? 0 : 1;
}
