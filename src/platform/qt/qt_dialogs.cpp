#include "platform/qt/qt_dialogs.h"

#include <algorithm>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QStyle>

#include "platform/qt/qt_strings.h"
#include "platform/translation.h"

namespace tavlenor::platform::qt {

QString name_filter(const FileFilter& filter) {
  const QString text = QString::fromStdString(filter.text);
  const QString pattern = QString::fromStdString(filter.pattern);
  // Qt reads the patterns from the parentheses at the end of the text.
  if (text.endsWith(QLatin1Char(')')) &&
      text.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))) {
    return text;
  }
  return text + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

namespace {

struct ButtonChoice {
  const char* text;
  Answer answer;
};

// A box with a default button, a destructive one and one that Escape and the close button stand
// for, each with its own text; the answer of the button clicked.
QString button_text(const ButtonChoice& choice) {
  return QString::fromStdString(platform::translate("control", choice.text));
}

Answer three_way_answer(QMessageBox& box, std::pair<ButtonChoice, ButtonChoice> first_two,
                        ButtonChoice escape) {
  QPushButton* accept = box.addButton(button_text(first_two.first), QMessageBox::AcceptRole);
  QPushButton* destroy = box.addButton(button_text(first_two.second), QMessageBox::DestructiveRole);
  QPushButton* reject = box.addButton(button_text(escape), QMessageBox::RejectRole);
  box.setDefaultButton(accept);
  box.setEscapeButton(reject);
  box.exec();
  if (box.clickedButton() == accept) return first_two.first.answer;
  if (box.clickedButton() == destroy) return first_two.second.answer;
  return escape.answer;
}

// Room a title bar takes besides its title: the window manager's buttons and margins.
constexpr int kTitleBarExtra = 140;

// A message box is as narrow as its text; a window manager then cuts a longer caption to its
// first letter ("G…"), and the label's own width can lose the last character of a line of mixed
// faces. The text's label is given the width of its longest line with a character to spare, and
// at least what the caption's title bar needs.
void fit_text_and_caption(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (label == nullptr) return;
  const QFontMetrics text_metrics(label->font());
  int widest_line = 0;
  for (const QString& line : box.text().split(QLatin1Char('\n'))) {
    widest_line = std::max(widest_line, text_metrics.horizontalAdvance(line));
  }
  const int title = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + kTitleBarExtra;
  // The box's margins and button row take part of its width besides the label.
  const int label_for_title = title - 2 * box.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  label->setMinimumWidth(
      std::max({widest_line + text_metrics.horizontalAdvance(QChar(0x3042)), label_for_title}));
}

}  // namespace

QWidget* QtDialogs::owner_widget(Owner owner) const {
  return owner == Owner::main_window ? main_window_.data() : nullptr;
}

Answer QtDialogs::message_box(Owner owner, std::string_view text, std::string_view caption,
                              Buttons buttons) {
  QMessageBox box(owner_widget(owner));
  box.setWindowTitle(to_qstring(caption));
  box.setText(to_qstring(text));
  fit_text_and_caption(box);
  if (buttons == Buttons::save_discard_cancel) {
    return three_way_answer(box,
                            {{TAVLENOR_TEXT("control", "保存"), Answer::save},
                             {TAVLENOR_TEXT("control", "不保存"), Answer::discard}},
                            {TAVLENOR_TEXT("control", "取消"), Answer::cancel});
  }
  if (buttons == Buttons::restore_discard_later) {
    // Closing the box decides nothing: the work stays for the next start.
    return three_way_answer(box,
                            {{TAVLENOR_TEXT("control", "恢复"), Answer::restore},
                             {TAVLENOR_TEXT("control", "丢弃"), Answer::discard}},
                            {TAVLENOR_TEXT("control", "以后再说"), Answer::later});
  }
  if (buttons == Buttons::ok_cancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  return box.exec() == QMessageBox::Ok ? Answer::ok : Answer::cancel;
}

std::optional<std::string> QtDialogs::file_dialog(Owner owner, const FileDialogSpec& spec) {
  QFileDialog dialog(owner_widget(owner), QString::fromStdString(spec.title));
  QStringList filters;
  for (const FileFilter& filter : spec.filters) filters << name_filter(filter);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
  dialog.setDefaultSuffix(QString::fromStdString(spec.default_extension));
  if (spec.kind == FileDialogSpec::Kind::open) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(spec.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !spec.prompt_overwrite);
  }
  // A remembered folder that has gone is left to the dialog's own choice.
  const QString folder = QFile::decodeName(spec.initial_folder.c_str());
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
  if (!spec.initial_path.empty()) dialog.selectFile(QFile::decodeName(spec.initial_path.c_str()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The file system's own bytes, as the program keeps paths.
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::optional<std::string> QtDialogs::text_input(Owner owner, std::string_view caption,
                                                 std::string_view label, std::string_view initial) {
  QInputDialog box(owner_widget(owner));
  box.setWindowTitle(to_qstring(caption));
  box.setLabelText(to_qstring(label));
  box.setOption(QInputDialog::UsePlainTextEditForTextInput);
  box.setTextValue(to_qstring(initial));
  // Return starts a new line in the text, so the keyboard's way to confirm is Ctrl+Return, and
  // Tab moves on to the buttons instead of typing a tab the lyrics would ignore anyway.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* confirm = new QShortcut(keys, &box);
    QObject::connect(confirm, &QShortcut::activated, &box, &QDialog::accept);
  }
  if (auto* edit = box.findChild<QPlainTextEdit*>()) edit->setTabChangesFocus(true);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue().toStdString();
}

}  // namespace tavlenor::platform::qt
