// The whole Linux program in-process: the real window, controller and
// modules, with clicks and keystrokes on the widgets, the prompts answered
// through the desktop seam, and the real signing tool on PE files made by the
// build. Each test has its own XDG folders and program folder (TQtSandbox).
#include "ui/qt/QtProgram.h"
#include "tests/ui/qt/AnsweringDesktop.h"
#include "tests/ui/qt/HeldSignTool.h"
#include "tests/ui/qt/QtSandbox.h"

#include "core/Addresses.h"
#include "core/QuorvelErrors.h"
#include "log/U_Log.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/TestPki.h"
#include "ui/SystemServices.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {
// A generous safety net only: start-up takes milliseconds.
constexpr int StartUpLimitMs = 60000;

// Does nothing unless QUORVEL_SCREENSHOTS names a folder. The folder is created as needed, and a
// failed save fails the test with the file name.
void SaveScreenshot(QWidget& Widget, const char* Name) {
    const QString Folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (Folder.isEmpty())
        return;
    fs::create_directories(Folder.toStdString());
    EXPECT_TRUE(Widget.grab().save(Folder + u'/' + QString::fromLatin1(Name), "PNG")) << Name;
}

// Box is declared first and Program last, so Program is destroyed before the desktop and the
// sandbox it was built on.
class QtProgramTest : public ::testing::Test {
protected:
    // The window is closed before the program is destroyed, so its close sequence runs while the
    // sandbox still exists. Tests that already reset Program skip this.
    void TearDown() override {
        if (Program) {
            Program->MainWindow().close();
            Program.reset();
        }
    }

    // Starts the program and waits until its start-up sequence has run.
    void Start(std::vector<std::string> Arguments = {}) {
        TLortexLiteOptions Update;
        // Points the update options at the sandbox's DeadServiceBase instead of their default.
        Update.ServiceBase = Box.DeadServiceBase;
        Program = std::make_unique<TQtProgram>(
            Desktop, CreateSystemServices(Box.ExePath, std::move(Arguments), Update));
        W().show();
        // Start-up counts as done once the controller has a log writer; StartUpLimitMs only bounds
        // the wait.
        ASSERT_TRUE(QTest::qWaitFor([this] { return Program->Controller().LogWriter() != nullptr; },
                                    StartUpLimitMs));
    }

    // Closes the window the way its close box does; true when it closed.
    bool Close() {
        // close() can be refused, as when the close sequence fails. The program is then kept, so
        // the test can inspect it and close again.
        const bool Closed = W().close();
        if (Closed)
            Program.reset();
        return Closed;
    }

    TQtMainView& W() { return Program->MainWindow(); }

    std::vector<std::string> Rows() {
        std::vector<std::string> Captions;
        for (int I = 0; I < W().RowCount(); ++I)
            Captions.push_back(W().RowCaption(I));
        return Captions;
    }

    void AddFile(const std::string& Path) {
        // Queues the answer first: the file dialog that the click opens takes it.
        Desktop.SetNextFile(Path);
        QTest::mouseClick(W().add_btn, Qt::LeftButton);
    }

    void ClickRow(int Row, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        QTableWidgetItem* Item = W().lst->item(Row, 0);
        // Scrolled into view first, because an off-screen row's rectangle would miss the viewport.
        W().lst->scrollToItem(Item);
        QTest::mouseClick(W().lst->viewport(), Qt::LeftButton, Modifiers,
                          W().lst->visualItemRect(Item).center());
    }

    // Replaces the text of an editable field as a user would.
    static void TypeInto(QLineEdit* Edit, const QString& Text) {
        // Select-all and Delete clear the old text, and the new text is typed key by key. The
        // edit's change signals then fire as for a user, which setText would not match.
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Delete);
        QTest::keyClicks(Edit, Text);
    }

    std::vector<TAskedMessage> BoxesCaptioned(const std::string& Caption) const {
        std::vector<TAskedMessage> Found;
        for (const TAskedMessage& Message : Desktop.Messages)
            if (Message.Caption == Caption)
                Found.push_back(Message);
        return Found;
    }

    // Drags Paths over the list offering Actions; the action the list takes,
    // or nothing when it refuses the drag.
    std::optional<Qt::DropAction> DragOverList(const QList<QUrl>& Urls, Qt::DropActions Actions) {
        // Only a drag-enter event is sent, so the list's answer is read without anything being
        // dropped.
        QMimeData Data;
        Data.setUrls(Urls);
        const QPoint At = W().lst->viewport()->rect().center();
        QDragEnterEvent Enter(At, Actions, &Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(W().lst->viewport(), &Enter);
        // A refused drag gives nullopt, which the tests tell apart from any action.
        if (!Enter.isAccepted())
            return std::nullopt;
        return Enter.dropAction();
    }

    // Drops Paths on the list as a file manager does, offering a copy or a
    // move; true when the list took them.
    bool DropOnList(const QList<QUrl>& Urls) {
        QMimeData Data;
        Data.setUrls(Urls);
        const QPointF At = W().lst->viewport()->rect().center();
        // Offers both copy and move, as a file manager does.
        QDropEvent Drop(At, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(W().lst->viewport(), &Drop);
        return Drop.isAccepted();
    }

    TQtSandbox Box;
    TAnsweringDesktop Desktop;
    std::unique_ptr<TQtProgram> Program;
};

TEST_F(QtProgramTest, StartUpFindsTheToolAndShowsTheVersion) {
    Start();
    EXPECT_EQ(W().windowTitle(), "Quorvel v2.1.1.20");
    // The tool is found relative to the program folder.
    EXPECT_EQ(W().signtool_txt->text().toStdString(),
              Box.ProgramFolder + "../lib/quorvel/sdk/osslsigncode/bin/signtool");
    EXPECT_TRUE(W().downloadSDK_lbl->isHidden());
    EXPECT_EQ(W().timestamp_txt->currentText().toStdString(), Addresses::TimestampServers[0]);
    EXPECT_EQ(W().timeDigest_cmb->currentIndex(), 0);
    EXPECT_EQ(W().certDigest_cmb->currentIndex(), 0);
    EXPECT_EQ(W().RowCount(), 0);
    // Setting the preset at start-up is not a user change: nothing was stored.
    EXPECT_EQ(Program->Services().ReadSetting("TimeStampURL"), "");
    SaveScreenshot(W(), "main-empty.png");
}

TEST_F(QtProgramTest, FileListButtonsAddRemoveAndClear) {
    Start();
    // The files need not exist: adding only records the path.
    const std::string Exe = Box.Temp / "a.exe";
    AddFile(Exe);
    AddFile(Exe);
    EXPECT_EQ(Rows(), (std::vector<std::string>{Exe, Exe})); // the same file twice
    ASSERT_EQ(Desktop.FileDialogs.size(), 2u);
    EXPECT_EQ(Desktop.FileDialogs[0].Filter, QtFileFilter(TMainDlg::getODFilter()).toStdString());
    // The second Add dialog starts at the file the first one chose.
    EXPECT_EQ(Desktop.FileDialogs[1].StartName, Exe); // the dialog remembers the last file

    // A nullopt answer stands for Cancel.
    Desktop.SetNextFile(std::nullopt);
    QTest::mouseClick(W().add_btn, Qt::LeftButton);
    EXPECT_EQ(W().RowCount(), 2); // cancelled

    W().DeleteAllRows();
    for (const char* Name : {"1.exe", "2.exe", "3.exe", "4.exe", "5.exe"})
        AddFile(Box.Temp / Name);
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    ClickRow(3, Qt::ControlModifier);
    QTest::mouseClick(W().remove_btn, Qt::LeftButton);
    // Rows 0, 1 and 3 (1.exe, 2.exe, 4.exe) are selected and removed, which leaves 3.exe and
    // 5.exe.
    EXPECT_EQ(Rows(), (std::vector<std::string>{Box.Temp / "3.exe", Box.Temp / "5.exe"}));

    QTest::mouseClick(W().ignore_btn, Qt::LeftButton);
    EXPECT_EQ(W().RowCount(), 0);
    // Emptying the list asks no confirmation.
    EXPECT_TRUE(Desktop.Messages.empty());
}

TEST_F(QtProgramTest, AddTakesSeveralFilesInTheDialogsOrderFromTheSameStartAsOne) {
    Start();
    fs::create_directories(Box.Temp / "certs");
    const std::string Certificate = Box.Temp / "certs/signer.pfx";
    // The certificate is browsed first, so the Add dialog's start place comes from it.
    Desktop.SetNextFile(Certificate);
    QTest::mouseClick(W().browsecert_btn, Qt::LeftButton);
    const std::string A = Box.Temp / "a.exe", B = Box.Temp / "b.dll", C = Box.Temp / "c.msi";
    Desktop.SetNextFiles({B, A, C});
    QTest::mouseClick(W().add_btn, Qt::LeftButton);
    // Rows follow the dialog's order B, A, C, unsorted.
    EXPECT_EQ(Rows(), (std::vector<std::string>{B, A, C}));

    Desktop.SetNextFile(std::nullopt);
    QTest::mouseClick(W().add_btn, Qt::LeftButton);
    EXPECT_EQ(W().RowCount(), 3); // cancelled

    ASSERT_EQ(Desktop.FileDialogs.size(), 3u);
    EXPECT_FALSE(Desktop.FileDialogs[0].Several); // Browse chooses one file
    for (std::size_t Add : {1u, 2u}) {
        EXPECT_TRUE(Desktop.FileDialogs[Add].Several);
        EXPECT_EQ(Desktop.FileDialogs[Add].Filter,
                  QtFileFilter(TMainDlg::getODFilter()).toStdString());
    }
    // The certificate's folder, never the certificate; then the first file chosen.
    EXPECT_EQ(Desktop.FileDialogs[1].StartName, Box.Temp / "certs/");
    // The next Add starts at the first file of the previous choice, B.
    EXPECT_EQ(Desktop.FileDialogs[2].StartName, B);
}

TEST_F(QtProgramTest, DropsAddLocalFilesAndWalkFoldersTakingACopyOfTheNamesOnly) {
    Start();
    const fs::path Folder = Box.Temp / "drop";
    fs::create_directories(Folder / "sub");
    // Each file's content is its own name. notes.txt is not signable.
    for (const char* Name : {"x.exe", "sub/y.DLL", "notes.txt"})
        WriteFileBytes(Folder / Name, Name);
    // sub/loop links back to the drop folder, so a walk that followed links would never end.
    fs::create_directory_symlink(Folder, Folder / "sub/loop");
    const std::string Msi = Box.Temp / "setup.msi";
    WriteFileBytes(Msi, "msi");
    const QList<QUrl> Dropped{QUrl::fromLocalFile(QString::fromStdString(Msi)),
                              QUrl::fromLocalFile(QString::fromStdString(Folder.string()))};

    // A file manager offering to move the files is told they were copied,
    // so it never deletes them.
    EXPECT_EQ(DragOverList(Dropped, Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    // Link plus move is answered with link. Move alone, and a non-local URL, are refused.
    EXPECT_EQ(DragOverList(Dropped, Qt::LinkAction | Qt::MoveAction), Qt::LinkAction);
    EXPECT_EQ(DragOverList(Dropped, Qt::MoveAction), std::nullopt);
    EXPECT_EQ(DragOverList({QUrl(QStringLiteral("https://example.com/x.exe"))}, Qt::CopyAction),
              std::nullopt);

    // Expected order: setup.msi as dropped, then the folder's files by path. "sub/y.DLL" sorts
    // before "x.exe" since 's' < 'x'. The upper-case .DLL is accepted, notes.txt is left out, and
    // loop is not entered.
    ASSERT_TRUE(DropOnList(Dropped));
    // The dropped file whatever its kind, then the folder's signable files in
    // name order; the link back to the folder is not followed.
    EXPECT_EQ(Rows(), (std::vector<std::string>{Msi, (Folder / "sub/y.DLL").string(),
                                                (Folder / "x.exe").string()}));
    for (int I = 0; I < W().RowCount(); ++I)
        EXPECT_EQ(W().RowStatus(I), ssPending);
    EXPECT_TRUE(Desktop.Messages.empty());
}

// The window as a batch runs: its settings and list buttons blocked, "Sign"
// reading "Stop", drops refused; Esc stops after the running file.
TEST_F(QtProgramTest, ABatchBlocksItsSettingsReadsStopRefusesDropsAndStopsOnEsc) {
    // Uses a held sign tool, which can hold the batch mid-file while the window is checked.
    const THeldSignTool Held(Box.Temp / "tool");
    Start();
    const std::string Certificate = Box.Temp / "cert.pfx";
    WriteFileBytes(Certificate, "not examined");
    Desktop.SetNextFile(Held.Tool);
    // The sign tool is chosen through its own Browse.
    QTest::mouseClick(W().browsesign_btn, Qt::LeftButton);
    Desktop.SetNextFile(Certificate);
    QTest::mouseClick(W().browsecert_btn, Qt::LeftButton);
    Desktop.SetNextFiles({Box.Temp / "a.exe", Box.Temp / "b.exe", Box.Temp / "c.exe"});
    QTest::mouseClick(W().add_btn, Qt::LeftButton);
    // The window must be active for Esc to reach it.
    W().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W()));

    // Holds the tool, so the batch is still running on a.exe during the checks below.
    Held.HoldFiles();
    QTest::mouseClick(W().sign_btn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Held.StartedFor("a.exe"); }, StartUpLimitMs));
    EXPECT_EQ(W().sign_btn->text(), "Stop");
    EXPECT_TRUE(W().sign_btn->isEnabled());
    for (QWidget* Blocked : std::initializer_list<QWidget*>{W().SignToolGroup, W().CertificateGroup,
                                                            W().TimestampGroup, W().add_btn,
                                                            W().remove_btn, W().ignore_btn})
        EXPECT_FALSE(Blocked->isEnabled()) << Blocked->objectName().toStdString();
    // Every File-menu item whose text starts with "Sign " is greyed too.
    for (QAction* Item : W().File1->actions()) {
        if (Item->text().startsWith(QStringLiteral("Sign "))) {
            EXPECT_FALSE(Item->isEnabled()) << Item->text().toStdString();
        }
    }
    const QList<QUrl> Dropped{QUrl::fromLocalFile(QString::fromStdString(Box.Temp / "d.exe"))};
    EXPECT_EQ(DragOverList(Dropped, Qt::CopyAction), std::nullopt);
    // Drops are refused while the batch runs, so the list stays at three rows.
    EXPECT_FALSE(DropOnList(Dropped));
    EXPECT_EQ(W().RowCount(), 3);

    QTest::keyClick(&W(), Qt::Key_Escape);
    // Esc asks to stop, and Release lets a.exe finish. The batch then ends without starting b.exe
    // or c.exe.
    Held.Release();
    QTRY_COMPARE_WITH_TIMEOUT(Desktop.Messages.size(), std::size_t(1), 120000);
    EXPECT_EQ(Desktop.Messages[0].Text,
              "1 files signed\n0 warnings\n0 files failed\n2 files not signed");
    // The tool ran once, for a.exe.
    EXPECT_EQ(Held.RunLog(), "a.exe\n");
    EXPECT_EQ(W().RowStatus(0), ssSigned);
    EXPECT_EQ(W().RowStatus(1), ssPending);
    EXPECT_EQ(W().RowStatus(2), ssPending);
    EXPECT_EQ(W().sign_btn->text(), "Sign");
    EXPECT_TRUE(W().add_btn->isEnabled());
    EXPECT_TRUE(W().CertificateGroup->isEnabled());
}

TEST_F(QtProgramTest, EnterPressesSignAndTheChecksAnswerInTheProgramsBox) {
    Start();
    // Starts from an empty list whatever start-up restored.
    W().DeleteAllRows();
    // No certificate yet.
    QTest::keyClick(W().certifpath_txt, Qt::Key_Return);
    ASSERT_EQ(Desktop.Messages.size(), 1u);
    EXPECT_EQ(Desktop.Messages[0].Text, "Certificate not found !");
    EXPECT_EQ(Desktop.Messages[0].Caption, "Quorvel");
    EXPECT_EQ(Desktop.Messages[0].Icon, QMessageBox::NoIcon);
    EXPECT_EQ(Desktop.Messages[0].Buttons, QMessageBox::Ok);

    const std::string Certificate = Box.Temp / "cert.pfx";
    // Only the file's existence is needed here; its bytes are not examined.
    WriteFileBytes(Certificate, "not examined");
    Desktop.SetNextFile(Certificate);
    QTest::mouseClick(W().browsecert_btn, Qt::LeftButton);
    EXPECT_EQ(W().certifpath_txt->text().toStdString(), Certificate);
    // Marks the pane, to show that a failed check leaves it alone.
    W().Memo1->setPlainText(QStringLiteral("kept"));
    QTest::mouseClick(W().sign_btn, Qt::LeftButton);
    ASSERT_EQ(Desktop.Messages.size(), 2u);
    EXPECT_EQ(Desktop.Messages[1].Text, "No file to sign !");
    EXPECT_EQ(W().Memo1->toPlainText(), "kept"); // the pane is left as it was
}

// As on Windows: Enter on a focused button presses that button, and only
// elsewhere the default one, "Sign".
TEST_F(QtProgramTest, EnterPressesTheFocusedButtonAndElsewhereSign) {
    Start();
    const std::string Certificate = Box.Temp / "cert.pfx";
    WriteFileBytes(Certificate, "not examined");
    // A keypad Enter needs KeypadModifier, so Key_Enter is sent with it.
    auto Enter = [](QWidget* Widget, Qt::Key Key = Qt::Key_Return) {
        Widget->setFocus();
        QTest::keyClick(Widget, Key, Key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    };

    Desktop.SetNextFile(Certificate);
    // Return on the focused Browse opens its dialog, not Sign.
    Enter(W().browsecert_btn);
    EXPECT_EQ(W().certifpath_txt->text().toStdString(), Certificate);
    Desktop.SetNextFile(std::nullopt);
    Enter(W().browsesign_btn, Qt::Key_Enter);
    // Two dialogs: keypad Enter on the tool's Browse opened one too.
    EXPECT_EQ(Desktop.FileDialogs.size(), 2u);
    for (const char* Name : {"a.exe", "b.exe", "c.exe"}) {
        Desktop.SetNextFile(Box.Temp / Name);
        Enter(W().add_btn);
    }
    EXPECT_EQ(W().RowCount(), 3);
    // The Add dialog keeps the certificate's folder but never offers the
    // certificate itself, which its filter does not show.
    EXPECT_EQ(Desktop.FileDialogs[2].StartName, Box.Temp.Path() + "/");
    ClickRow(1);
    Enter(W().remove_btn);
    EXPECT_EQ(Rows(), (std::vector<std::string>{Box.Temp / "a.exe", Box.Temp / "c.exe"}));
    Enter(W().ignore_btn);
    EXPECT_EQ(W().RowCount(), 0);
    W().Memo1->setPlainText(QStringLiteral("pane"));
    Enter(W().Clearlog_btn);
    EXPECT_EQ(W().Memo1->toPlainText(), "");
    EXPECT_TRUE(Desktop.Messages.empty()); // "Sign" never ran

    // The check box is not a button, so Enter there presses Sign. Sign then reports that there are
    // no files.
    Enter(W().password_chk);
    ASSERT_EQ(Desktop.Messages.size(), 1u);
    EXPECT_EQ(Desktop.Messages[0].Text, "No file to sign !");
}

// A batch of one file sets the range 0 to 0; the bar stays an empty bar, as
// on Windows, not a busy indicator.
TEST_F(QtProgramTest, ABatchOfOneFileShowsAnEmptyBarNotABusyOne) {
    Start();
    const std::string Certificate = Box.Temp / "cert.pfx";
    WriteFileBytes(Certificate, "not examined");
    Desktop.SetNextFile(Certificate);
    QTest::mouseClick(W().browsecert_btn, Qt::LeftButton);
    AddFile(Box.Temp / "missing.exe");
    // Starts true, so a summary that is never shown still fails the check.
    bool BusyAtSummary = true;
    Desktop.WhileAsked = [&](const TAskedMessage&) {
        // Runs while the summary box is up. Equal minimum and maximum would show Qt's busy bar.
        BusyAtSummary = W().pb->minimum() == W().pb->maximum();
    };
    QTest::mouseClick(W().sign_btn, Qt::LeftButton);
    // The batch ends on the window's thread once its files are signed.
    QTRY_COMPARE_WITH_TIMEOUT(Desktop.Messages.size(), std::size_t(1), 120000);
    ASSERT_EQ(Desktop.Messages.size(), 1u);
    EXPECT_FALSE(BusyAtSummary);
    EXPECT_NE(W().pb->minimum(), W().pb->maximum());
    // The bar is back at 0 once the batch ends.
    EXPECT_EQ(W().pb->value(), 0);
}

TEST_F(QtProgramTest, ControlsStoreSettingsThatTheNextPortableStartRestores) {
    Start();
    const std::string Certificate = Box.Temp / "signer.pfx";
    WriteFileBytes(Certificate, "x");
    Desktop.SetNextFile(Certificate);
    QTest::mouseClick(W().browsecert_btn, Qt::LeftButton);
    TypeInto(W().password_txt, QStringLiteral("se*cret"));
    // Ticks the password check box.
    QTest::mouseClick(W().password_chk, Qt::LeftButton);
    TypeInto(W().timestamp_txt->lineEdit(), QStringLiteral("http://127.0.0.1:8/tsa"));
    // Down moves the certificate digest to index 1.
    QTest::keyClick(W().certDigest_cmb, Qt::Key_Down);
    // The timestamp box starts ticked; this unticks it.
    QTest::mouseClick(W().timestamp_chk, Qt::LeftButton);
    EXPECT_FALSE(W().timestamp_txt->isEnabled()); // greys the server field only
    EXPECT_TRUE(W().timeDigest_cmb->isEnabled());
    AddFile(Box.Temp / "a.exe");
    // Closing stores the settings.
    ASSERT_TRUE(Close());

    // Portable use leaves only settings.ini behind: no data folder (so no
    // file list), no maker value, no product key.
    EXPECT_TRUE(PathExists(Box.ProgramFolder + "settings.ini"));
    EXPECT_FALSE(PathExists(Box.DataHome + "/Tandrel"));
    // The user hive may not exist. If it does, no maker value may be in it.
    if (PathExists(Box.UserHive)) {
        EXPECT_EQ(ReadFileBytes(Box.UserHive).find("Tandrel"), std::string::npos);
    }

    Start();
    EXPECT_EQ(W().certifpath_txt->text().toStdString(), Certificate);
    EXPECT_EQ(W().password_txt->text(), "se*cret");
    EXPECT_TRUE(W().password_chk->isChecked());
    EXPECT_EQ(W().timestamp_txt->currentText(), "http://127.0.0.1:8/tsa");
    EXPECT_TRUE(W().timestamp_chk->isChecked()); // not stored: ticked again
    EXPECT_TRUE(W().timestamp_txt->isEnabled());
    EXPECT_EQ(W().certDigest_cmb->currentIndex(), 1);
    EXPECT_EQ(W().timeDigest_cmb->currentIndex(), 0);
    // No rows: portable use keeps no file list.
    EXPECT_EQ(W().RowCount(), 0);
}

TEST_F(QtProgramTest, InstalledUseBringsTheRowsBackPendingInTheirOrder) {
    // A per-user uninstaller entry makes this copy an installed one.
    fs::create_directories(Box.ConfigHome + "/quorvel");
    // A registry export with a per-user uninstall entry, written into the sandbox's user hive.
    WriteFileBytes(Box.UserHive,
                   "Windows Registry Editor Version 5.00\r\n\r\n"
                   "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                   "Uninstall\\Quorvel]\r\n\"DisplayName\"=\"Tandrel Quorvel\"\r\n\r\n");
    Start();
    // Duplicates are kept, in the order c, a, c, b.
    for (const char* Name : {"c.exe", "a.exe", "c.exe", "b.scr"})
        AddFile(Box.Temp / Name);
    // A double-click signs the row with no tool checks: it fails here.
    ClickRow(1);
    QTest::mouseDClick(W().lst->viewport(), Qt::LeftButton, Qt::NoModifier,
                       W().lst->visualItemRect(W().lst->item(1, 0)).center());
    // The double-click signed row 1 at once and failed.
    EXPECT_EQ(W().RowStatus(1), ssFailed);
    ASSERT_TRUE(Close());
    // Installed use stores the list in the data folder and writes no settings.ini.
    EXPECT_TRUE(PathExists(Box.DataFolder + "/Quorvel.db"));
    EXPECT_FALSE(PathExists(Box.ProgramFolder + "settings.ini"));

    Start();
    EXPECT_EQ(Rows(), (std::vector<std::string>{Box.Temp / "c.exe", Box.Temp / "a.exe",
                                                Box.Temp / "c.exe", Box.Temp / "b.scr"}));
    for (int I = 0; I < W().RowCount(); ++I)
        EXPECT_EQ(W().RowStatus(I), ssPending);
}

TEST_F(QtProgramTest, BatchSignsRealFilesAndReportsEachOutcome) {
    const TFixtureFiles Files = FixtureFiles();
    // Skipped when the build made no PE fixtures.
    if (!Files.PeMissing.empty())
        GTEST_SKIP() << Files.PeMissing;
    fs::create_directories(Box.Temp / "pki");
    const TTestPki Pki(Box.Temp / "pki", "s3cr3t");
    const std::string Exe = Box.Temp / "app.exe";
    const std::string Dll = Box.Temp / "lib.dll";
    const std::string Broken = Box.Temp / "broken.exe";
    fs::copy_file(Files.Exe, Exe);
    fs::copy_file(Files.Dll, Dll);
    // Starts like an image but is not one, so its signing fails.
    WriteFileBytes(Broken, "MZ but not an image");

    Start();
    Desktop.SetNextFile(Pki.SignerPfx);
    QTest::mouseClick(W().browsecert_btn, Qt::LeftButton);
    TypeInto(W().password_txt, QStringLiteral("s3cr3t"));
    // Unticks timestamping, since no server is reachable.
    QTest::mouseClick(W().timestamp_chk, Qt::LeftButton); // no timestamp server here
    // Rows in this order: 0 app.exe, 1 broken.exe, 2 lib.dll.
    for (const std::string& Path : {Exe, Broken, Dll})
        AddFile(Path);

    int PositionAtSummary = -1;
    // Records the bar's position while the summary is up.
    Desktop.WhileAsked = [&](const TAskedMessage&) { PositionAtSummary = W().pb->value(); };
    QTest::mouseClick(W().sign_btn, Qt::LeftButton);
    // The batch ends on the window's thread once its files are signed.
    QTRY_COMPARE_WITH_TIMEOUT(Desktop.Messages.size(), std::size_t(1), 120000);

    ASSERT_EQ(Desktop.Messages.size(), 1u);
    EXPECT_EQ(Desktop.Messages[0].Caption, "Quorvel");
    EXPECT_EQ(Desktop.Messages[0].Text, "2 files signed\n0 warnings\n1 files failed");
    EXPECT_EQ(W().RowStatus(0), ssSigned);
    EXPECT_EQ(W().RowStatus(1), ssFailed);
    EXPECT_EQ(W().RowStatus(2), ssSigned);
    // The range is 0 to N-1: three files give 0 to 2, and one file gives 0 to 0.
    EXPECT_EQ(W().pb->maximum(), 2);
    // At the summary the bar stands at the last file, 2. After it the bar is 0.
    EXPECT_EQ(PositionAtSummary, 2);
    EXPECT_EQ(W().pb->value(), 0);
    const std::string Pane = W().Memo1->toPlainText().toStdString();
    for (const std::string& Path : {Exe, Broken, Dll})
        EXPECT_NE(Pane.find(">> " + Path), std::string::npos) << Path;
    // The pane starts with the first file's line, so the batch cleared it.
    EXPECT_EQ(Pane.find(">> "), 0u); // the batch cleared the pane first
    EXPECT_NE(Pane.find("Successfully signed"), std::string::npos) << Pane;
    // The copy's bytes changed: it was signed where it lies.
    EXPECT_TRUE(ReadFileBytes(Exe) != ReadFileBytes(Files.Exe)); // signed in place
    // Cleared so the screenshot shows no selection.
    W().lst->clearSelection();
    SaveScreenshot(W(), "main-after-batch.png");

    // A double-click signs the first selected row alone, after what the pane holds.
    ClickRow(1);
    ClickRow(2, Qt::ControlModifier);
    // Rows 1 and 2 are selected and row 2 is double-clicked, yet only row 1, broken.exe, is
    // signed: 0 signed, 1 failed.
    QTest::mouseDClick(W().lst->viewport(), Qt::LeftButton, Qt::NoModifier,
                       W().lst->visualItemRect(W().lst->item(2, 0)).center());
    ASSERT_EQ(Desktop.Messages.size(), 2u);
    EXPECT_EQ(Desktop.Messages[1].Text, "0 files signed\n0 warnings\n1 files failed");
    // The earlier text still leads the pane: the single signing appended to it.
    EXPECT_EQ(W().Memo1->toPlainText().toStdString().find(Pane), 0u);
}

TEST_F(QtProgramTest, AnErrorInTheCloseSequenceIsShownAndKeepsTheWindowOpen) {
    Start();
    // The file-list file cannot be written where a folder stands.
    const std::string ListFile = Box.DataFolder + "/Quorvel.db";
    // A folder at the list file's path makes writing it fail.
    fs::create_directories(ListFile + "/in the way");
    // The failing close sequence refuses the close and shows one critical box.
    EXPECT_FALSE(W().close());
    EXPECT_TRUE(W().isVisible());
    const auto Errors = BoxesCaptioned("Quorvel");
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].Icon, QMessageBox::Critical);
    EXPECT_FALSE(Errors[0].Text.empty());

    // With the folder gone, the close sequence succeeds.
    fs::remove_all(ListFile);
    EXPECT_TRUE(Close());
}

TEST_F(QtProgramTest, AnErrorEscapingPostedWorkReachesTheSameErrorBox) {
    Start();
    // An exception from posted work reaches the error box with the exception's text.
    W().Dispatcher().Post([] { throw EOSError(13, "Access is denied."); });
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !BoxesCaptioned("Quorvel").empty(); }, StartUpLimitMs));
    // back() is the latest box with that caption.
    const TAskedMessage Error = BoxesCaptioned("Quorvel").back();
    EXPECT_EQ(Error.Text, "Access is denied.");
    EXPECT_EQ(Error.Icon, QMessageBox::Critical);
}

TEST_F(QtProgramTest, AboutWindowShowsNameVersionAndLinks) {
    Start();
    TQtAboutView& About = Program->AboutWindow();
    bool Shown = false;
    // Triggering the About item runs the window modally, so the checks are queued to run inside
    // its loop. OK ends that loop.
    QTimer::singleShot(0, &About, [&] {
        Shown = About.isVisible();
        SaveScreenshot(About, "about.png");
        QTest::mouseClick(About.email_btn, Qt::LeftButton);
        QTest::mouseClick(About.web_btn, Qt::LeftButton);
        QTest::mouseClick(About.forum_btn, Qt::LeftButton);
        QTest::mouseClick(About.ok_btn, Qt::LeftButton);
    });
    // Returns only once OK has closed the About window.
    W().About1->trigger();
    EXPECT_TRUE(Shown);
    EXPECT_FALSE(About.isVisible());
    EXPECT_EQ(About.windowTitle(), "About Quorvel");
    EXPECT_EQ(About.appname_lbl->text(), "Application Name : Quorvel");
    EXPECT_EQ(About.version_lbl->text(), "Version : 2.1.1.20");
    // Opened through the desktop seam, in click order.
    EXPECT_EQ(Desktop.OpenedAddresses,
              (std::vector<std::string>{Addresses::ContactMail, Addresses::MakerWebSite,
                                        Addresses::ForumPage}));
}

TEST_F(QtProgramTest, MenuAndLinkOpenTheMakersPagesAndQuitCloses) {
    Start();
    W().BugreportFeaturerequestKnownissues1->trigger();
    W().ChangeLog1->trigger();
    QTest::mouseClick(W().downloadSDK_lbl, Qt::LeftButton);
    EXPECT_EQ(Desktop.OpenedAddresses,
              (std::vector<std::string>{Addresses::BugTrackerPage, Addresses::ChangeLogPage,
                                        Addresses::SignToolDocumentation}));
    W().Quit1->trigger();
    // Quit hides the window; the program is then destroyed here.
    EXPECT_FALSE(W().isVisible());
    Program.reset();
}

TEST(QtDispatcher, RunsPostedWorkOnTheGuiThreadAndDropsItWhenGone) {
    std::vector<int> Ran;
    {
        TQtDispatcher Dispatcher;
        // Posts from a thread other than the GUI thread.
        std::thread Worker([&] {
            Dispatcher.Post([&] {
                EXPECT_EQ(QThread::currentThread(), qApp->thread());
                Ran.push_back(1);
            });
        });
        Worker.join();
        // Nothing ran during the post: the work is queued for the GUI thread.
        EXPECT_TRUE(Ran.empty()); // queued, not run on the poster's thread
        // The GUI thread's event loop runs the first piece of work.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Ran.empty(); }, StartUpLimitMs));
        // Posted just before the dispatcher is destroyed at the end of the block.
        Dispatcher.Post([&] { Ran.push_back(2); });
    }
    QCoreApplication::processEvents();
    // Only the first piece of work ran: work still queued when the dispatcher goes is dropped.
    EXPECT_EQ(Ran, std::vector<int>{1});
}
} // namespace
