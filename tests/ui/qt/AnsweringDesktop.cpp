/*
 * A test desktop that records every prompt and answers it from queues. With an empty queue, a box
 * is answered with NoButton and a file dialog with no choice.
 */
#include "tests/ui/qt/AnsweringDesktop.h"

// Records the message first, then runs WhileAsked while the box counts as open. It then takes the
// next queued button and passes it to AnswerCode along with the offered buttons.
int TAnsweringDesktop::Ask(QWidget*, const TQtMessage& Message) {
    Messages.push_back(
        {Message.Caption.toStdString(), Message.Text.toStdString(), Message.Icon, Message.Buttons});
    if (WhileAsked)
        WhileAsked(Messages.back());
    QMessageBox::StandardButton Pressed = QMessageBox::NoButton;
    if (!Answers.empty()) {
        Pressed = Answers.front();
        Answers.pop_front();
    }
    return AnswerCode(Pressed, Message.Buttons);
}

bool TAnsweringDesktop::OpenFile(QWidget* Owner, const QString& Filter, QString& FileName) {
    const QStringList Chosen = OpenFiles(Owner, Filter, FileName);
    // Goes through the several-file path, then marks the recorded dialog as single choice.
    FileDialogs.back().Several = false;
    return !Chosen.isEmpty();
}

QStringList TAnsweringDesktop::OpenFiles(QWidget*, const QString& Filter, QString& FileName) {
    FileDialogs.push_back({Filter.toStdString(), FileName.toStdString(), true});
    if (Files.empty())
        return {};
    // A queued nullopt is a cancel and yields an empty list. FileName changes only when a path was
    // chosen, and then to the first one.
    const std::optional<std::vector<std::string>> Answer = Files.front();
    Files.pop_front();
    QStringList Chosen;
    for (const std::string& Path : Answer.value_or(std::vector<std::string>{}))
        Chosen << QString::fromStdString(Path);
    if (!Chosen.isEmpty())
        FileName = Chosen.front();
    return Chosen;
}

void TAnsweringDesktop::OpenAddress(const QString& Address) {
    OpenedAddresses.push_back(Address.toStdString());
}
