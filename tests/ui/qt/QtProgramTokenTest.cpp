// The whole Linux program in-process with a SoftHSM2 token of the test's
// own: the certificate group's arrow menu, the store's picker as the real
// modal dialog, and what the choice shows and stores.
#include "tests/ui/qt/AnsweringDesktop.h"
#include "tests/ui/qt/QtSandbox.h"
#include "ui/qt/QtCertificatePicker.h"
#include "ui/qt/QtProgram.h"

#include "tests/fixtures/TestPki.h"
#include "tests/signing/certstore/SoftHsmToken.h"
#include "ui/SystemServices.h"

#include <QApplication>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
constexpr int Patience = 60000;

// Runs Act on the widget Find returns once it shows: from inside the modal
// loop of a menu or dialog, which the test's own call does not leave.
void WhenShown(QObject& Owner, std::function<QWidget*()> Find, std::function<void(QWidget&)> Act) {
    auto* Timer = new QTimer(&Owner);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Find, Act] {
        QWidget* Shown = Find();
        if (!Shown || !Shown->isVisible())
            return;
        Timer->stop();
        Timer->deleteLater();
        Act(*Shown);
    });
    Timer->start(10);
}

class QtProgramToken : public ::testing::Test {
protected:
    void SetUp() override {
        // scripts/test installs the token's tools: a missing one fails rather
        // than passing unnoticed as a skip.
        if (const std::string Missing = TSoftHsmToken::MissingPrerequisite(); !Missing.empty())
            FAIL() << Missing << " (install the packages of scripts/lib/common.sh)";
        fs::create_directories(Box.Temp / "pki");
        fs::create_directories(Box.Temp / "hsm");
        Pki = std::make_unique<TTestPki>(Box.Temp / "pki", "s3cr3t");
        Token = std::make_unique<TSoftHsmToken>(Box.Temp / "hsm", "Quorvel Window Test", "4711");
        Token->Import(Pki->Folder + "/signer.key", Pki->Folder + "/signer.crt", "01");
        // Has a key but cannot sign code: never offered.
        Token->Import(Pki->TsaKey, Pki->TsaCert, "02");
        Thumbprint = OpenSslThumbprint(Pki->Folder + "/signer.crt");

        TLortexLiteOptions Update;
        Update.ServiceBase = Box.DeadServiceBase;
        Program =
            std::make_unique<TQtProgram>(Desktop, CreateSystemServices(Box.ExePath, {}, Update));
        W().show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Program->Controller().LogWriter() != nullptr; },
                                    Patience));
    }

    void TearDown() override {
        if (Program) {
            W().close();
            Program.reset();
        }
    }

    TQtMainView& W() { return Program->MainWindow(); }

    std::string Stored(const char* Name) { return Program->Services().ReadSetting(Name); }

    // A click on the arrow of "Browse", then on the menu's item.
    void ChooseFromArrowMenu(QAction* Item) {
        WhenShown(
            W(), [] { return QApplication::activePopupWidget(); },
            [Item](QWidget& Menu) {
                auto& Shown = static_cast<QMenu&>(Menu);
                QTest::mouseClick(&Shown, Qt::LeftButton, {}, Shown.actionGeometry(Item).center());
            });
        QToolButton* Button = W().browsecert_btn;
        QStyleOptionToolButton Option;
        Option.initFrom(Button);
        Option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        Option.features = QStyleOptionToolButton::MenuButtonPopup;
        const QRect Arrow = Button->style()->subControlRect(QStyle::CC_ToolButton, &Option,
                                                            QStyle::SC_ToolButtonMenu, Button);
        QTest::mouseClick(Button, Qt::LeftButton, {}, Arrow.center());
    }

    TQtSandbox Box;
    TAnsweringDesktop Desktop;
    std::unique_ptr<TTestPki> Pki;
    std::unique_ptr<TSoftHsmToken> Token;
    std::string Thumbprint;
    std::unique_ptr<TQtProgram> Program;
};

TEST_F(QtProgramToken, TheArrowMenuChoosesATokenCertificateOrAFileAgain) {
    ASSERT_EQ(Thumbprint.size(), 40u);
    std::vector<std::string> Rows;
    WhenShown(
        W(), [] { return QApplication::activeModalWidget(); },
        [&](QWidget& Dialog) {
            auto* Picker = qobject_cast<TQtCertificatePicker*>(&Dialog);
            if (!Picker) {
                ADD_FAILURE() << "not the picker: " << Dialog.windowTitle().toStdString();
                Dialog.close();
                return;
            }
            for (int Row = 0; Row < Picker->List->topLevelItemCount(); ++Row)
                Rows.push_back(Picker->CopiedText().section(u'\n', Row + 1, Row + 1).toStdString());
            QTest::keyClick(Picker->List, Qt::Key_Return);
        });
    ChooseFromArrowMenu(W().browsecertstore_item);

    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].rfind("CN=Quorvel Test Signer\tCN=Quorvel Test CA\t", 0), 0u) << Rows[0];
    EXPECT_EQ(Rows[0].substr(Rows[0].size() - 40), Thumbprint);
    EXPECT_EQ(W().certifpath_txt->text().toStdString(),
              "CN=Quorvel Test Signer [" + Thumbprint + "]");
    EXPECT_EQ(Stored("CertSource"), "1");
    EXPECT_EQ(Stored("CertThumbprint"), Thumbprint);

    // "File…" is the face's file dialog, and takes over again.
    Desktop.SetNextFile(Pki->SignerPfx);
    ChooseFromArrowMenu(W().browsecertfile_item);
    ASSERT_EQ(Desktop.FileDialogs.size(), 1u);
    EXPECT_EQ(W().certifpath_txt->text().toStdString(), Pki->SignerPfx);
    EXPECT_EQ(Stored("CertSource"), "0");
    EXPECT_EQ(Stored("Certificate"), Pki->SignerPfx);
    EXPECT_TRUE(Desktop.Messages.empty());
}
} // namespace
