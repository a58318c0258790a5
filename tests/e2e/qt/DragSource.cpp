// A drag source for the end-to-end tests, as a file manager is one: xdotool
// can move the pointer and press its button, but an X drop needs a program
// that offers the data. Pressing the button on this window starts a drag of
// the paths given as arguments, offered as a copy or a move. Once the target
// answers that it takes a copy, the file named by QUORVEL_DRAG_ACCEPTED is
// made, so the test lets go of the button only then. When the drag ends, the
// file named by QUORVEL_DRAG_RESULT receives "copy", "refused" or "other".
// The program then keeps running until it is ended: the target reads the
// dropped data from it after the drag has ended.
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QSaveFile>
#include <QUrl>
#include <QWidget>

namespace {
class TDragSource : public QWidget {
public:
    explicit TDragSource(QList<QUrl> Urls) : Urls(std::move(Urls)) {
        setWindowTitle(QStringLiteral("Quorvel drag source"));
        // Away from the main window, which opens at the top left.
        setGeometry(900, 600, 160, 80);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* Drag = new QDrag(this);
        auto* Data = new QMimeData;
        Data->setUrls(Urls);
        Drag->setMimeData(Data);
        connect(Drag, &QDrag::actionChanged, this, [](Qt::DropAction Action) {
            if (Action == Qt::CopyAction) {
                QFile Accepted(qEnvironmentVariable("QUORVEL_DRAG_ACCEPTED"));
                (void)Accepted.open(QIODevice::WriteOnly);
            }
        });
        const Qt::DropAction Done = Drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        QSaveFile Result(qEnvironmentVariable("QUORVEL_DRAG_RESULT"));
        if (Result.open(QIODevice::WriteOnly)) {
            Result.write(Done == Qt::CopyAction     ? "copy"
                         : Done == Qt::IgnoreAction ? "refused"
                                                    : "other");
            (void)Result.commit();
        }
    }

private:
    QList<QUrl> Urls;
};
} // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QList<QUrl> Urls;
    for (int I = 1; I < argc; ++I)
        Urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[I]));
    TDragSource Source(Urls);
    Source.show();
    return App.exec();
}
