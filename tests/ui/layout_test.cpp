// The window as it opens: its own settings, every control's caption, the defaults, the fonts,
// the tab order and the state after start-up; and, in every state the window can show, the
// properties a good layout has: each caption fits its control in the font actually used,
// controls lie inside their parents and clear of the group titles, and no two overlap.
#include <QFont>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QtTest>

#include <optional>

#include "tests/ui/WindowHarness.h"

using namespace tarvelin;
using namespace tarvelin::testsupport;

// Each slot opens a fresh window through WindowHarness, so no state carries over from one check to
// the next.
class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void windowSettings();
  void controls_data();
  void controls();
  void labelCaptions_data();
  void labelCaptions();
  void layoutHolds_data();
  void layoutHolds();
  void editDefaultsAreTheCoefficientDefaults();
  void fonts();
  void accessibleNames();
  void tabOrder();
  void tabVisitsEveryEnabledControl();
  void logIsReadOnly();
  void startUpState();
  void builtSchemaPicturesLoad();
};

// Every edit, label and button says what it is, and no two say the same.
void LayoutTest::accessibleNames() {
  // First pins a few exact names, then requires every line edit, label and push button to have a
  // non-empty name that no other has.
  WindowHarness h;
  TForm1& form = h.open();
  QCOMPARE(form.c1in->accessibleName(), QStringLiteral("c1 initial value"));
  QCOMPARE(form.c1d->accessibleName(), QStringLiteral("c1 lower limit"));
  QCOMPARE(form.k4u->accessibleName(), QStringLiteral("k4 upper limit"));
  QCOMPARE(form.lblk2->accessibleName(), QStringLiteral("k2 result"));
  QCOMPARE(form.Label25->accessibleName(), QStringLiteral("k2 result caption"));
  QCOMPARE(form.labc4lim->accessibleName(), QStringLiteral("c4 limits caption"));
  QCOMPARE(form.Button4->accessibleName(), QStringLiteral("Load results"));
  // A name seen a second time fails with that name as the message. An empty name fails with the
  // control's object name.
  QSet<QString> seen;
  QList<QWidget*> controls;
  for (auto* w : form.findChildren<QLineEdit*>()) controls << w;
  for (auto* w : form.findChildren<QLabel*>()) controls << w;
  // Only QPushButton is collected here, so radio buttons take no part in the uniqueness check.
  for (auto* w : form.findChildren<QPushButton*>()) controls << w;
  for (QWidget* control : controls) {
    const QString name = control->accessibleName();
    QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
    QVERIFY2(!seen.contains(name), qPrintable(name));
    seen.insert(name);
  }
}

void LayoutTest::windowSettings() {
  WindowHarness h;
  TForm1& form = h.open();
  QCOMPARE(form.objectName(), QStringLiteral("Form1"));
  QCOMPARE(form.windowTitle(), QStringLiteral("Tarvelin, v. 08.2013"));
  // Size, minimum and maximum are all 561x779, so the window cannot be resized, and the maximize
  // hint is absent as well.
  QCOMPARE(form.size(), QSize(561, 779));
  QCOMPARE(form.minimumSize(), QSize(561, 779));
  QCOMPARE(form.maximumSize(), QSize(561, 779));
  QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
  QCOMPARE(form.pos(), QPoint(329, 93));
}

void LayoutTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("checked");
  // `checked` defaults to false, so only the rows that pass true expect a radio button to start
  // checked: one in each radio group.
  auto row = [](const char* name, const char* parent, const char* kind, const char* caption,
                bool checked = false) {
    QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent)
                        << QString::fromLatin1(kind) << QString::fromLatin1(caption) << checked;
  };
  // Window-level controls have "Form1" as parent. Controls inside a group box name that box, which
  // makes each parent here the direct parent.
  row("GroupBox1", "Form1", "QGroupBox", "Setting");
  row("GroupBox2", "Form1", "QGroupBox", "Initial solution");
  row("GroupBox3", "Form1", "QGroupBox", "Limits for coefficients");
  row("Memo1", "Form1", "QPlainTextEdit", "");
  row("S", "Form1", "QGroupBox", "Optimization solver setup");
  row("GroupBox5", "Form1", "QGroupBox", "Results");
  row("GroupBox4", "Form1", "QGroupBox", "Command window option");
  row("Button1", "Form1", "QPushButton", "Load data file and build the optimization model");
  row("Button3", "Form1", "QPushButton", "Option reset");
  row("Button2", "Form1", "QPushButton", "Run optimization");
  row("Button4", "Form1", "QPushButton", "Load results");
  row("Button5", "Form1", "QPushButton", "Plot graphs with MATLAB");
  row("rb3", "GroupBox1", "QRadioButton", "3 Maxwell elements", true);
  row("rb4", "GroupBox1", "QRadioButton", "4 Maxwell elements");
  row("rbMax3Spring", "GroupBox1", "QRadioButton", "3 Maxwell elements + spring in parallel order");
  row("rb3Kelvin", "GroupBox1", "QRadioButton", "3 Kelvin elements in serial order");
  // Image1 is a QLabel with empty text, so its caption is "".
  row("Image1", "GroupBox1", "QLabel", "");
  // For line edits, the caption column is the edit's starting text.
  row("c1in", "GroupBox2", "QLineEdit", "1E7");
  row("c2in", "GroupBox2", "QLineEdit", "-1E4");
  row("c3in", "GroupBox2", "QLineEdit", "1E4");
  row("c4in", "GroupBox2", "QLineEdit", "1E2");
  row("k1in", "GroupBox2", "QLineEdit", "1E2");
  row("k2in", "GroupBox2", "QLineEdit", "5E2");
  row("k3in", "GroupBox2", "QLineEdit", "1.5E2");
  row("k4in", "GroupBox2", "QLineEdit", "1E2");
  row("c1d", "GroupBox3", "QLineEdit", "-1E9");
  row("c1u", "GroupBox3", "QLineEdit", "1E19");
  row("c2d", "GroupBox3", "QLineEdit", "-1E9");
  row("c2u", "GroupBox3", "QLineEdit", "1E19");
  row("c3d", "GroupBox3", "QLineEdit", "-1E9");
  row("c3u", "GroupBox3", "QLineEdit", "1E19");
  row("c4d", "GroupBox3", "QLineEdit", "-1E9");
  row("c4u", "GroupBox3", "QLineEdit", "1E19");
  row("k1d", "GroupBox3", "QLineEdit", "-1E6");
  row("k1u", "GroupBox3", "QLineEdit", "1E6");
  row("k2d", "GroupBox3", "QLineEdit", "-1E6");
  row("k2u", "GroupBox3", "QLineEdit", "1E6");
  row("k3d", "GroupBox3", "QLineEdit", "-1E6");
  row("k3u", "GroupBox3", "QLineEdit", "1E6");
  row("k4d", "GroupBox3", "QLineEdit", "-1E6");
  row("k4u", "GroupBox3", "QLineEdit", "1E6");
  row("rbSolverConopt", "S", "QRadioButton", "CONOPT", true);
  row("rbSolverEmp", "S", "QRadioButton", "EMP");
  row("rbSolverKnitro", "S", "QRadioButton", "KNITRO");
  row("rbSolverMinos", "S", "QRadioButton", "MINOS");
  row("rbSolverSnop", "S", "QRadioButton", "SNOP");
  row("rbCMDclose", "GroupBox4", "QRadioButton", "close", true);
  row("rbCMDnotclose", "GroupBox4", "QRadioButton", "do not close");
}

// QGroupBox is tried first. Push buttons and radio buttons both answer through QAbstractButton.
// Any other kind gives "<unknown kind>", which matches no row's caption, so the row fails.
QString captionOf(QWidget* widget) {
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return memo->toPlainText();
  return QStringLiteral("<unknown kind>");
}

void LayoutTest::controls() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QString, kind);
  QFETCH(QString, caption);
  QFETCH(bool, checked);
  WindowHarness h;
  TForm1& form = h.open();
  // findChild searches the whole tree, so controls nested in group boxes are found. The next line
  // then checks their direct parent.
  auto* widget = form.findChild<QWidget*>(name);
  QVERIFY(widget);
  QCOMPARE(widget->parentWidget()->objectName(), parent);
  // inherits() also accepts subclasses of the named class.
  QVERIFY(widget->inherits(kind.toLatin1().constData()));
  QCOMPARE(captionOf(widget), caption);
  // The checked column is compared only for radio buttons and ignored for every other kind.
  if (auto* radio = qobject_cast<QRadioButton*>(widget)) QCOMPARE(radio->isChecked(), checked);
}

// Label4 and Label8 split one question over two lines. Label4 keeps its trailing space, so the row
// must keep it too.
void LayoutTest::labelCaptions_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QString>("caption");
  auto row = [](const char* name, const char* parent, const char* caption) {
    QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent)
                        << QString::fromLatin1(caption);
  };
  row("Label17", "Form1", "Log output");
  row("Label1", "GroupBox2", "c1 =");
  row("Label2", "GroupBox2", "c2 =");
  row("Label3", "GroupBox2", "c3 =");
  row("labc4in", "GroupBox2", "c4 =");
  row("Label5", "GroupBox2", "k1 =");
  row("Label6", "GroupBox2", "k2 =");
  row("Label7", "GroupBox2", "k3 =");
  row("labk4in", "GroupBox2", "k4 =");
  row("Label9", "GroupBox3", "<= c1 <=");
  row("Label10", "GroupBox3", "<= c2 <=");
  row("Label11", "GroupBox3", "<= c3 <=");
  row("labc4lim", "GroupBox3", "<= c4 <=");
  row("Label13", "GroupBox3", "<= k1 <=");
  row("Label14", "GroupBox3", "<= k2 <=");
  row("Label15", "GroupBox3", "<= k3 <=");
  row("labk4lim", "GroupBox3", "<= k4 <=");
  row("Label12", "GroupBox5", "c1 =");
  row("Label16", "GroupBox5", "c2 =");
  row("Label18", "GroupBox5", "c3 =");
  row("lblc4p", "GroupBox5", "c4 =");
  row("lblk1p", "GroupBox5", "k1 =");
  row("Label25", "GroupBox5", "k2 =");
  row("Label26", "GroupBox5", "k3 =");
  row("lblk4p", "GroupBox5", "k4 =");
  // The result value labels start empty. A results load fills them.
  row("lblc1", "GroupBox5", "");
  row("lblc2", "GroupBox5", "");
  row("lblc3", "GroupBox5", "");
  row("lblc4", "GroupBox5", "");
  row("lblk1", "GroupBox5", "");
  row("lblk2", "GroupBox5", "");
  row("lblk3", "GroupBox5", "");
  row("lblk4", "GroupBox5", "");
  row("Label4", "GroupBox4", "What do you want to do with the command ");
  row("Label8", "GroupBox4", "window when the optimization finishes?");
}

void LayoutTest::labelCaptions() {
  QFETCH(QString, name);
  QFETCH(QString, parent);
  QFETCH(QString, caption);
  WindowHarness h;
  TForm1& form = h.open();
  auto* label = form.findChild<QLabel*>(name);
  QVERIFY(label);
  QCOMPARE(label->parentWidget()->objectName(), parent);
  QCOMPARE(label->text(), caption);
}

namespace {

// The controls the window lays out: its own named children and those of its group boxes (the
// widgets Qt makes inside a control, such as a scroll bar, are the control's business).
QList<QWidget*> laidOutControls(TForm1& form) {
  // Keeps only direct children of the form or of a group box that have a non-empty object name
  // without the "qt_" prefix.
  QList<QWidget*> controls;
  for (QWidget* widget : form.findChildren<QWidget*>()) {
    QWidget* parent = widget->parentWidget();
    const bool placed = parent == &form || qobject_cast<QGroupBox*>(parent) != nullptr;
    if (placed && !widget->objectName().isEmpty() &&
        !widget->objectName().startsWith(QStringLiteral("qt_"))) {
      controls << widget;
    }
  }
  return controls;
}

// For example, a rectangle at 10,20 sized 30x40 reads "(10,20 30x40)".
QString rectText(const QRect& r) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where a group box draws its title, in its own coordinates.
QRect groupTitleRect(QGroupBox* box) {
  // Builds the style option roughly as a group box paints itself, then asks the style where the
  // label sub-control goes.
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.lineWidth = 1;
  option.textAlignment = box->alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

// What a control needs for its caption and what its style gives the caption, both in the
// control's own font: the rectangle the style leaves for the text, and the text's size.
struct CaptionRoom {
  // The space the style gives the text, in the control's own coordinates. An empty rectangle means
  // no space at all.
  QRect room;
  // Width from horizontalAdvance, height from the font's line height.
  QSize text;
};

// Returns nullopt for labels without text and for kinds not handled here, such as the log. Such
// controls get no caption check in layoutFaults.
std::optional<CaptionRoom> captionRoom(QWidget* widget) {
  // The widget's own metrics are used, so a bold button or bold value label is measured bold.
  const QFontMetrics metrics = widget->fontMetrics();
  QStyle* style = widget->style();
  const auto textSize = [&](const QString& text) {
    return QSize(metrics.horizontalAdvance(text), metrics.height());
  };
  if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    return CaptionRoom{style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio),
                       textSize(radio->text())};
  }
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return CaptionRoom{style->subElementRect(QStyle::SE_PushButtonContents, &option, button),
                       textSize(button->text())};
  }
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    // Setting the frame width lets the style subtract the frame from the contents rectangle.
    option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    // QLineEdit keeps two pixels of its own on either side of the text.
    const QRect contents =
        style->subElementRect(QStyle::SE_LineEditContents, &option, edit).adjusted(2, 0, -2, 0);
    // For an edit, the text measured is its current value. The default "1.5E2", for instance, must
    // fit inside the adjusted contents.
    return CaptionRoom{contents, textSize(edit->text())};
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->text().isEmpty()) return std::nullopt;
    // contentsRect already leaves out the label's frame and margins.
    return CaptionRoom{label->contentsRect(), textSize(label->text())};
  }
  if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    const QRect title = groupTitleRect(box);
    // The title must lie inside the box, the text inside the title.
    if (!box->rect().contains(title)) return CaptionRoom{QRect(), textSize(box->title())};
    return CaptionRoom{title, textSize(box->title())};
  }
  return std::nullopt;
}

// The part of a control that shows something, in its parent's coordinates: a label's text,
// a radio's indicator and caption, the whole of any other control.
QRect drawnRect(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    // A label without text draws nothing here and is skipped by every rectangle check in
    // layoutFaults.
    if (label->text().isEmpty()) return {};
    // Only the rectangle the aligned text occupies counts, so a wide label holding short
    // left-aligned text claims no more than its text.
    const QRect text = label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(),
                                                    static_cast<int>(label->alignment()),
                                                    label->isEnabled(), label->text());
    // contentsRect is in the label's own coordinates, and adding pos moves it into the parent's.
    return text.translated(label->pos());
  }
  if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    QStyle* style = radio->style();
    const QRect indicator = style->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    const QRect contents = style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    const QRect text = style->itemTextRect(radio->fontMetrics(), contents,
                                           Qt::AlignLeft | Qt::AlignVCenter, true, radio->text());
    // The union of the indicator and the text leaves out any empty width to the right of the
    // caption, so such unused space never counts as an overlap.
    return indicator.united(text).translated(radio->pos());
  }
  // geometry is already in the parent's coordinates.
  return widget->geometry();
}

// Every fault of the layout as the window shows it now; empty when it holds.
QStringList layoutFaults(TForm1& form) {
  QStringList faults;
  QList<QWidget*> shown;
  for (QWidget* control : laidOutControls(form)) {
    // isVisibleTo reports visibility relative to the form, so controls hidden by the current
    // variant are left out of every check.
    if (control->isVisibleTo(&form)) shown << control;
  }
  for (QWidget* control : shown) {
    const QString name = control->objectName();
    if (const auto caption = captionRoom(control)) {
      // For example, a caption 120 pixels wide in a room 110 pixels wide is a fault, as is a text
      // taller than the room.
      if (caption->text.width() > caption->room.width() ||
          caption->text.height() > caption->room.height()) {
        // QFontInfo reports the family and pixel size actually resolved, which can differ from the
        // family the font asked for.
        faults << QStringLiteral("%1: its caption needs %2x%3 in %4 %5px, the control gives %6")
                      .arg(name)
                      .arg(caption->text.width())
                      .arg(caption->text.height())
                      .arg(QFontInfo(control->font()).family())
                      .arg(QFontInfo(control->font()).pixelSize())
                      .arg(rectText(caption->room));
      }
    }
    QWidget* parent = control->parentWidget();
    const QRect drawn = drawnRect(control);
    // The parent's rect starts at 0,0, matching the parent coordinates drawnRect returns.
    if (!drawn.isEmpty() && !parent->rect().contains(drawn)) {
      faults << QStringLiteral("%1 %2 reaches out of %3 %4")
                    .arg(name, rectText(drawn), parent->objectName(), rectText(parent->rect()));
    }
    // Only controls whose direct parent is a group box are checked against a title.
    if (auto* box = qobject_cast<QGroupBox*>(parent); box && !drawn.isEmpty()) {
      if (drawn.intersects(groupTitleRect(box))) {
        faults << QStringLiteral("%1 %2 covers the title of %3")
                      .arg(name, rectText(drawn), box->objectName());
      }
    }
  }
  // Each unordered pair is checked once, because j starts after i.
  for (int i = 0; i < shown.size(); ++i) {
    for (int j = i + 1; j < shown.size(); ++j) {
      // Rectangles in different parents use different origins, so only siblings are compared.
      if (shown[i]->parentWidget() != shown[j]->parentWidget()) continue;
      const QRect a = drawnRect(shown[i]);
      const QRect b = drawnRect(shown[j]);
      if (!a.isEmpty() && !b.isEmpty() && a.intersects(b)) {
        faults << QStringLiteral("%1 %2 and %3 %4 overlap")
                      .arg(shown[i]->objectName(), rectText(a), shown[j]->objectName(),
                           rectText(b));
      }
    }
  }
  return faults;
}

// The longest texts a results load shows: thirteen digits, a sign and the longer unit.
const char* const kLongResults =
    "-1.234567890123E+06\n-1.234567890123E+06\n-1.234567890123E+06\n-1.234567890123E+06\n"
    "-1.234567890123E+06\n-1.234567890123E+06\n-1.234567890123E+06\n-1.234567890123E+06\n";

}  // namespace

// Each state shows other controls: the variants hide or show c4 and k4, a results load fills
// the value labels, a build locks the settings.
void LayoutTest::layoutHolds_data() {
  // The row stores an index, and the test looks the variant up again in kVariants.
  QTest::addColumn<int>("variant");  // index into kVariants
  QTest::addColumn<bool>("results");
  // Each variant gives two rows: the state right after choosing it, and the same state with long
  // results loaded.
  for (std::size_t i = 0; i < kVariants.size(); ++i) {
    // QByteArray copies exactly size() bytes and keeps its data terminated, so constData() can
    // serve as the row name.
    const QByteArray caption(kVariants[i].caption.data(),
                             static_cast<qsizetype>(kVariants[i].caption.size()));
    QTest::newRow(caption.constData()) << static_cast<int>(i) << false;
    QTest::newRow((caption + ", results loaded").constData()) << static_cast<int>(i) << true;
  }
}

void LayoutTest::layoutHolds() {
  QFETCH(int, variant);
  QFETCH(bool, results);
  WindowHarness h;
  TForm1& form = h.open();
  h.click(form.variantRadio(kVariants[static_cast<std::size_t>(variant)].id));
  if (results) {
    // Build, run, write output2.dat, then load. This is the order the window's buttons expect
    // before Button4 can read the results.
    h.click(form.Button1);
    h.click(form.Button2);
    h.writeFile("output2.dat", kLongResults);
    h.click(form.Button4);
    // Makes sure the load really filled the labels, so the layout is checked with the long values
    // shown.
    QVERIFY(!form.lblc1->text().isEmpty());
  }
  const QStringList faults = layoutFaults(form);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The edits start with the coefficient defaults that the core's tables give.
void LayoutTest::editDefaultsAreTheCoefficientDefaults() {
  WindowHarness h;
  TForm1& form = h.open();
  for (const auto& coefficient : kCoefficients) {
    // kind indexes both the control-name table and the default-text table, and is cast to
    // ValueKind. coefficientEdit must therefore map the same index to the same edit.
    for (std::size_t kind = 0; kind < 3; ++kind) {
      QString name = QString::fromLatin1(coefficient.control[kind].data(),
                                         static_cast<qsizetype>(coefficient.control[kind].size()));
      auto* edit = form.findChild<QLineEdit*>(name);
      QVERIFY2(edit, qPrintable(name));
      QCOMPARE(edit->text().toStdString(), std::string(coefficient.defaultText[kind]));
      QCOMPARE(edit, form.coefficientEdit(coefficient.id, static_cast<ValueKind>(kind)));
    }
  }
}

void LayoutTest::fonts() {
  WindowHarness h;
  TForm1& form = h.open();
  QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
  QCOMPARE(form.font().pixelSize(), 11);
  QVERIFY(form.Button2->font().bold());
  QVERIFY(!form.Button1->font().bold());
  QVERIFY(!form.c1in->font().bold());
  QCOMPARE(form.c1in->font().pixelSize(), 11);
  // Every coefficient's result label must be bold, 11 pixels and red, unlike its caption label, as
  // the Label12 check shows.
  for (auto c : {Coefficient::c1, Coefficient::c2, Coefficient::c3, Coefficient::c4,
                 Coefficient::k1, Coefficient::k2, Coefficient::k3, Coefficient::k4}) {
    QLabel* value = form.resultLabel(c);
    QVERIFY(value->font().bold());
    QCOMPARE(value->font().pixelSize(), 11);
    QCOMPARE(value->palette().color(QPalette::WindowText), QColor(Qt::red));
  }
  QVERIFY(!form.Label12->font().bold());
  // The substitute keeps the text readable where the family itself is missing.
  QVERIFY(!QFont::substitutes(QStringLiteral("MS Sans Serif")).isEmpty());
}

void LayoutTest::tabOrder() {
  WindowHarness h;
  TForm1& form = h.open();
  const QStringList expected{"Button1",
                             "rb3",
                             "rb4",
                             "rbMax3Spring",
                             "rb3Kelvin",
                             "c1in",
                             "c2in",
                             "c3in",
                             "c4in",
                             "k1in",
                             "k2in",
                             "k3in",
                             "k4in",
                             "c1d",
                             "c1u",
                             "c2d",
                             "c2u",
                             "c3d",
                             "c3u",
                             "c4d",
                             "c4u",
                             "k1d",
                             "k1u",
                             "k2d",
                             "k2u",
                             "k3d",
                             "k3u",
                             "k4d",
                             "k4u",
                             "Button2",
                             "Memo1",
                             "rbCMDclose",
                             "rbCMDnotclose",
                             "Button3",
                             "Button4",
                             "Button5",
                             "rbSolverConopt",
                             "rbSolverEmp",
                             "rbSolverKnitro",
                             "rbSolverMinos",
                             "rbSolverSnop"};
  // Only widgets that take Tab focus are collected. The walk stops back at Button1, or once the
  // chain has grown one longer than expected, so a chain that never returns to Button1 still ends
  // and fails the comparison.
  QStringList chain;
  QWidget* widget = form.Button1;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) chain << widget->objectName();
    widget = widget->nextInFocusChain();
  } while (widget != form.Button1 && chain.size() <= expected.size());
  QCOMPARE(chain, expected);
}

// Tab reaches every control that is shown and enabled and takes focus, each once, whatever the
// variant shows.
void LayoutTest::tabVisitsEveryEnabledControl() {
  // A fresh window for each variant keeps one variant's hidden controls from affecting the next.
  for (const auto& variant : kVariants) {
    WindowHarness h;
    TForm1& form = h.open();
    h.click(form.variantRadio(variant.id));
    QSet<QWidget*> expected;
    // The expected set holds the laid-out controls that are visible, enabled and accept Tab focus.
    for (QWidget* control : laidOutControls(form)) {
      if (control->isVisibleTo(&form) && control->isEnabled() &&
          (control->focusPolicy() & Qt::TabFocus)) {
        expected << control;
      }
    }
    QList<QWidget*> visited;
    QWidget* widget = form.Button1;
    do {
      if (expected.contains(widget)) visited << widget;
      widget = widget->nextInFocusChain();
    } while (widget != form.Button1 && visited.size() <= expected.size());
    const QSet<QWidget*> reached(visited.begin(), visited.end());
    // Equal sizes mean no control was visited twice.
    QCOMPARE(visited.size(), reached.size());
    // Every expected control must also have been reached at least once.
    for (QWidget* control : expected) {
      QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
    }
  }
}

void LayoutTest::logIsReadOnly() {
  WindowHarness h;
  TForm1& form = h.open();
  form.Memo1->append("kept");
  form.Memo1->setFocus();
  // With the log read-only, neither the typing nor the Backspace may change it, so only the
  // appended "kept" line may remain.
  QTest::keyClicks(form.Memo1, "typed");
  QTest::keyClick(form.Memo1, Qt::Key_Backspace);
  QCOMPARE(h.log(), QStringList{"kept"});
  QVERIFY(form.Memo1->isReadOnly());
}

void LayoutTest::startUpState() {
  WindowHarness h;
  TForm1& form = h.open();
  QCOMPARE(buttonStates(form), QStringLiteral("10100"));
  QCOMPARE(settingsState(form), QStringLiteral("enabled"));
  QVERIFY(form.rb3->isChecked());
  QVERIFY(form.rbSolverConopt->isChecked());
  QVERIFY(form.rbCMDclose->isChecked());
  // These are the c4 and k4 edits, captions and result labels, which the default three-element
  // variant does not show.
  for (QWidget* control :
       {static_cast<QWidget*>(form.c4in), static_cast<QWidget*>(form.k4in),
        static_cast<QWidget*>(form.labc4in), static_cast<QWidget*>(form.labk4in),
        static_cast<QWidget*>(form.c4d), static_cast<QWidget*>(form.k4d),
        static_cast<QWidget*>(form.c4u), static_cast<QWidget*>(form.k4u),
        static_cast<QWidget*>(form.labc4lim), static_cast<QWidget*>(form.labk4lim),
        static_cast<QWidget*>(form.lblc4p), static_cast<QWidget*>(form.lblc4),
        static_cast<QWidget*>(form.lblk4p), static_cast<QWidget*>(form.lblk4)}) {
    // isHidden reports an explicit hide, independent of whether the window itself is on screen.
    QVERIFY2(control->isHidden(), qPrintable(control->objectName()));
  }
  QVERIFY(form.c3in->isVisible());
  QCOMPARE(h.shownColour(), pictureColour(VariantId::Maxwell3));
  QCOMPARE(ModelTemplate.name(), std::string("Maxwell3.gms"));
  QVERIFY(h.log().isEmpty());
  for (QLabel* value : {form.lblc1, form.lblc2, form.lblc3, form.lblk1}) {
    QVERIFY(value->text().isEmpty());
  }
  QVERIFY(h.dialogs.errors.empty());
  QCOMPARE(h.dialogs.dataFileAsked, 0);
}

// The pictures that the build draws are valid bitmaps of the picture box's size.
void LayoutTest::builtSchemaPicturesLoad() {
  WindowHarness h;
  // The pictures are copied from the built folder into the working folder before the window opens.
  // Each old copy is removed first because QFile::copy does not overwrite.
  QDir built(qEnvironmentVariable("TARVELIN_SCHEMAS_DIR"));
  for (const auto& variant : kVariants) {
    QString name = QString::fromLatin1(variant.schemaPicture.data(),
                                       static_cast<qsizetype>(variant.schemaPicture.size()));
    QFile::remove(name);
    QVERIFY2(QFile::copy(built.filePath(name), name), qPrintable(built.filePath(name)));
  }
  TForm1& form = h.open();
  for (const auto& variant : kVariants) {
    h.click(form.variantRadio(variant.id));
    QVERIFY(form.variantRadio(variant.id)->isChecked());
    // Each variant's picture must load at 233x147.
    QCOMPARE(form.Image1->pixmap().size(), QSize(233, 147));
  }
  // Any picture that failed to load would have added an error here.
  QCOMPARE(h.dialogs.errors, std::vector<std::string>{});
}

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
