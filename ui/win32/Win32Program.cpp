/*
 * Sets up COM and the common controls for the user-interface thread, assembles the program and
 * pumps its messages. Member order in the class fixes the order of construction: services, main
 * window, controller, then MainFormCreated, whose initialiser attaches the controller and runs
 * FormCreate, then the About window owned by the main window's handle, then its controller. The
 * destructor detaches both controllers first, and then members are destroyed in reverse order.
 */
#include "ui/win32/Win32Program.h"

#include "core/QuorvelErrors.h"

#include <commctrl.h>
#include <objbase.h>

TComApartment::TComApartment()
    : Initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

TComApartment::~TComApartment() {
    if (Initialised)
        CoUninitialize();
}

void InitCommonControlClasses() {
    INITCOMMONCONTROLSEX Classes{};
    Classes.dwSize = sizeof(Classes);
    Classes.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_LISTVIEW_CLASSES |
                    ICC_PROGRESS_CLASS | ICC_BAR_CLASSES;
    InitCommonControlsEx(&Classes);
}

TWin32Program::TWin32Program(HINSTANCE Instance, IWin32Desktop& Desktop,
                             std::unique_ptr<IMainServices> Services)
    : OwnServices(std::move(Services)), View(Instance, Desktop), Dlg(View, *OwnServices),
      MainFormCreated([this] {
          View.Attach(&Dlg);
          return Dlg.Guard([this] { Dlg.FormCreate(); });
      }()),
      About(Instance, View.Handle(), Desktop),
      AboutLogic(About, OwnServices->ExePath(),
                 [Services = OwnServices.get()](const std::string& Path) {
                     return Services->FileVersionText(Path);
                 }) {
    About.Attach(&AboutLogic);
    View.SetAboutAction([this] { AboutLogic.ShowAbout(); });
}

TWin32Program::~TWin32Program() {
    // The controllers go first; the windows must not call them any more.
    About.Attach(nullptr);
    View.Attach(nullptr);
}

void TWin32Program::Show(int ShowCommand) {
    ShowWindow(View.Handle(), ShowCommand);
    UpdateWindow(View.Handle());
    SetForegroundWindow(View.Handle());
}

int TWin32Program::Run() {
    MSG Message{};
    for (;;) {
        const BOOL Got = GetMessageA(&Message, nullptr, 0, 0);
        // GetMessageA returns 0 for WM_QUIT, whose wParam carries the code given to
        // PostQuitMessage.
        if (Got == 0)
            return static_cast<int>(Message.wParam);
        // GetMessageA reports an error as -1.
        if (Got < 0)
            RaiseLastOSError();
        // A message that TranslateKeys reports as handled is neither translated nor dispatched.
        if (View.TranslateKeys(Message))
            continue;
        TranslateMessage(&Message);
        DispatchMessageA(&Message);
    }
}
