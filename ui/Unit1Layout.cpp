// The window's layout: every control with its name, caption or text, place, size, font and
// tab order, and the binding of events to handlers.
#include <QFont>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/ActivityMemo.h"
#include "ui/CommandGroupBox.h"
#include "ui/FormAdapters.h"
#include "ui/Unit1.h"

using tarvelin::ActivityMemo;
using tarvelin::CommandGroupBox;

namespace {

// Family that the whole window asks for; windowFont resolves it and, where it is absent, picks a
// substitute.
const char* const kFontFamily = "MS Sans Serif";
// Size is set in pixels, not points, so text keeps the same scale as the pixel geometry that every
// control below is given.
constexpr int kFontPixels = 11;

// Sets the object name and hands back the same pointer with its own type. Any widget class can go
// through it, including ActivityMemo and CommandGroupBox, without a cast.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Group boxes get a fixed rectangle in their parent's coordinates. Their children are then placed
// relative to the box.
QGroupBox* makeGroup(QWidget* parent, const char* name, const char* caption, QRect place) {
  auto* box = named(new QGroupBox(QString::fromLatin1(caption), parent), name);
  box->setGeometry(place);
  return box;
}

// Labels size themselves to their text.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
  auto* label = named(new QLabel(caption, parent), name);
  label->move(left, top);
  // Sizes the label from its text in the font it has now. setFont on the window runs before any
  // label is made, so the measurement uses the window font.
  label->adjustSize();
  return label;
}

// Every edit is 65 by 21 pixels; only its position varies. That fixed width is what the x offsets
// in the groups are built around.
QLineEdit* makeEdit(QWidget* parent, const char* name, const char* text, int left, int top) {
  auto* edit = named(new QLineEdit(QString::fromLatin1(text), parent), name);
  edit->setGeometry(left, top, 65, 21);
  return edit;
}

QRadioButton* makeRadio(QWidget* parent, const char* name, const char* caption, QRect place) {
  auto* radio = named(new QRadioButton(QString::fromLatin1(caption), parent), name);
  radio->setGeometry(place);
  return radio;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, QRect place) {
  auto* button = named(new QPushButton(QString::fromLatin1(caption), parent), name);
  button->setGeometry(place);
  // With autoDefault off, focusing a button does not make it the default, so Enter does not press
  // whichever button holds focus.
  button->setAutoDefault(false);
  return button;
}

// A value label of the results: empty, red and bold until a load fills it.
QLabel* makeValueLabel(QWidget* parent, const char* name, int top) {
  // Created with no text, so nothing shows until its text is set.
  auto* label = named(new QLabel(parent), name);
  // Starts 5 pixels wide at x 48, just right of the caption at x 16.
  label->setGeometry(48, top, 5, 13);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  QPalette palette = label->palette();
  // Only the WindowText role is changed, so the red applies to the text and not the background.
  palette.setColor(QPalette::WindowText, Qt::red);
  label->setPalette(palette);
  return label;
}

}  // namespace

// Builds the font that createControls sets on the window, from which the controls created after it
// take their font.
QFont windowFont() {
  // Where the family is missing, these stand in for it, nearest in look first.
  QFont::insertSubstitutions(QString::fromLatin1(kFontFamily),
                             {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                              QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans"),
                              QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
  // The substitutions are registered first, so that when this font is matched the list above is
  // already consulted.
  QFont font(QString::fromLatin1(kFontFamily));
  font.setPixelSize(kFontPixels);
  // The style hint gives font matching a sans-serif fallback when neither the family nor any
  // listed substitute is found.
  font.setStyleHint(QFont::SansSerif);
  // The stand-ins run a little wider than the family itself; closer spacing keeps the longest
  // captions inside the widths that the layout gives them.
  if (QFontInfo(font).family() != QString::fromLatin1(kFontFamily)) {
    // For example, a 200-pixel caption drawn at 96 percent spacing shrinks by roughly 8 pixels.
    font.setLetterSpacing(QFont::PercentageSpacing, 96);
  }
  return font;
}

// Builds the whole window: top-level boxes, buttons and labels here, then each group's contents,
// then tab order and accessible names. The steps read controls made by earlier ones, so the order
// of calls matters.
void TForm1::createControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Tarvelin, v. 08.2013"));
  // CustomizeWindowHint with an explicit list leaves out the maximize button; together with the
  // fixed size, the window cannot be resized.
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // Set before any child exists, so every control made below takes this font, and makeLabel's
  // adjustSize measures with it.
  setFont(windowFont());
  // All geometry in this file is absolute, so the window size is fixed to hold it: 561 by 779
  // pixels.
  setFixedSize(561, 779);
  move(329, 93);

  GroupBox1 = makeGroup(this, "GroupBox1", "Setting", {16, 16, 249, 257});
  GroupBox2 = makeGroup(this, "GroupBox2", "Initial solution", {16, 288, 249, 129});
  GroupBox3 = makeGroup(this, "GroupBox3", "Limits for coefficients", {16, 432, 249, 249});
  Label17 = makeLabel(this, "Label17", QStringLiteral("Log output"), 280, 16);
  // Constructed directly, not through a helper, because it is an ActivityMemo and needs its own
  // geometry.
  Memo1 = named(new ActivityMemo(this), "Memo1");
  Memo1->setGeometry(280, 32, 265, 73);
  S = makeGroup(this, "S", "Optimization solver setup", {280, 120, 265, 73});
  GroupBox5 = makeGroup(this, "GroupBox5", "Results", {280, 208, 265, 225});
  // Its own class, so it bypasses makeGroup; named still returns a CommandGroupBox pointer.
  GroupBox4 =
      named(new CommandGroupBox(QStringLiteral("Command window option"), this), "GroupBox4");
  GroupBox4->setGeometry(280, 448, 265, 89);
  Button1 = makeButton(this, "Button1", "Load data file and build the optimization model",
                       {280, 552, 265, 33});
  Button3 = makeButton(this, "Button3", "Option reset", {280, 600, 97, 33});
  Button2 = makeButton(this, "Button2", "Run optimization", {392, 600, 153, 33});
  QFont bold = Button2->font();
  bold.setBold(true);
  Button2->setFont(bold);
  // Run starts disabled; nothing in this file enables it.
  Button2->setEnabled(false);
  Button4 = makeButton(this, "Button4", "Load results", {280, 648, 97, 33});
  Button5 = makeButton(this, "Button5", "Plot graphs with MATLAB", {392, 648, 153, 33});
  Label19 =
      makeLabel(this, "Label19",
                QStringLiteral("Tarvelin fits rheological models to measured data."), 16, 696);
  Label20 = makeLabel(this, "Label20", QStringLiteral("Made by the Tarvelin team."), 16, 712);
  Label21 = makeLabel(this, "Label21",
                      QStringLiteral("How to use it: see README.md, the documentation."), 16, 728);
  Label22 = makeLabel(this, "Label22", QStringLiteral("Help: README.md"), 296, 752);

  // Each of these fills a group box created above, so they must run after those boxes exist.
  createSettingGroup();
  createInitialGroup();
  createLimitsGroup();
  createSolverGroup();
  createResultsGroup();
  createCommandGroup();
  // Tab order and accessible names touch controls from every group, so these two run last.
  chainTabOrder();
  nameForAccessibility();
}

void TForm1::createSettingGroup() {
  QWidget* p = GroupBox1;
  // Radio buttons sharing a parent are exclusive with each other, so these four form one choice,
  // separate from the solver and command groups.
  rb3 = makeRadio(p, "rb3", "3 Maxwell elements", {8, 20, 113, 17});
  rb4 = makeRadio(p, "rb4", "4 Maxwell elements", {8, 38, 113, 17});
  rbMax3Spring = makeRadio(p, "rbMax3Spring", "3 Maxwell elements + spring in parallel order",
                           {8, 56, 225, 17});
  rb3Kelvin = makeRadio(p, "rb3Kelvin", "3 Kelvin elements in serial order", {8, 74, 193, 17});
  // Gives the model choice a starting value, so one of the four is always checked.
  rb3->setChecked(true);
  // Drawn at its own size from the top-left corner, clipped to the box.
  Image1 = named(new QLabel(p), "Image1");
  Image1->setGeometry(8, 98, 233, 147);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setScaledContents(false);
}

void TForm1::createInitialGroup() {
  QWidget* p = GroupBox2;
  Label1 = makeLabel(p, "Label1", QStringLiteral("c1 ="), 16, 24);
  Label2 = makeLabel(p, "Label2", QStringLiteral("c2 ="), 16, 48);
  Label3 = makeLabel(p, "Label3", QStringLiteral("c3 ="), 16, 72);
  labc4in = makeLabel(p, "labc4in", QStringLiteral("c4 ="), 16, 96);
  Label5 = makeLabel(p, "Label5", QStringLiteral("k1 ="), 136, 24);
  Label6 = makeLabel(p, "Label6", QStringLiteral("k2 ="), 136, 48);
  Label7 = makeLabel(p, "Label7", QStringLiteral("k3 ="), 136, 72);
  labk4in = makeLabel(p, "labk4in", QStringLiteral("k4 ="), 136, 96);
  // Initial guesses are held as text; these strings are only the defaults shown in the edits.
  c1in = makeEdit(p, "c1in", "1E7", 48, 21);
  c2in = makeEdit(p, "c2in", "-1E4", 48, 45);
  c3in = makeEdit(p, "c3in", "1E4", 48, 69);
  c4in = makeEdit(p, "c4in", "1E2", 48, 93);
  k1in = makeEdit(p, "k1in", "1E2", 168, 21);
  k2in = makeEdit(p, "k2in", "5E2", 168, 45);
  k3in = makeEdit(p, "k3in", "1.5E2", 168, 69);
  k4in = makeEdit(p, "k4in", "1E2", 168, 93);
}

void TForm1::createLimitsGroup() {
  QWidget* p = GroupBox3;
  // Lower limits sit in the left column and upper limits in the right. The c rows use -1E9 to 1E19
  // and the k rows -1E6 to 1E6.
  c1d = makeEdit(p, "c1d", "-1E9", 16, 24);
  c1u = makeEdit(p, "c1u", "1E19", 168, 24);
  c2d = makeEdit(p, "c2d", "-1E9", 16, 48);
  c2u = makeEdit(p, "c2u", "1E19", 168, 48);
  c3d = makeEdit(p, "c3d", "-1E9", 16, 72);
  c3u = makeEdit(p, "c3u", "1E19", 168, 72);
  c4d = makeEdit(p, "c4d", "-1E9", 16, 96);
  c4u = makeEdit(p, "c4u", "1E19", 168, 96);
  k1d = makeEdit(p, "k1d", "-1E6", 16, 136);
  k1u = makeEdit(p, "k1u", "1E6", 168, 136);
  k2d = makeEdit(p, "k2d", "-1E6", 16, 160);
  k2u = makeEdit(p, "k2u", "1E6", 168, 160);
  k3d = makeEdit(p, "k3d", "-1E6", 16, 184);
  k3u = makeEdit(p, "k3u", "1E6", 168, 184);
  k4d = makeEdit(p, "k4d", "-1E6", 16, 208);
  k4u = makeEdit(p, "k4u", "1E6", 168, 208);
  // x 103 lies in the gap between the left edit, which ends at 16 + 65 = 81, and the right edit,
  // which starts at 168.
  Label9 = makeLabel(p, "Label9", QStringLiteral("<= c1 <="), 103, 28);
  Label10 = makeLabel(p, "Label10", QStringLiteral("<= c2 <="), 103, 53);
  Label11 = makeLabel(p, "Label11", QStringLiteral("<= c3 <="), 103, 77);
  labc4lim = makeLabel(p, "labc4lim", QStringLiteral("<= c4 <="), 103, 100);
  Label13 = makeLabel(p, "Label13", QStringLiteral("<= k1 <="), 103, 140);
  Label14 = makeLabel(p, "Label14", QStringLiteral("<= k2 <="), 103, 165);
  Label15 = makeLabel(p, "Label15", QStringLiteral("<= k3 <="), 103, 189);
  labk4lim = makeLabel(p, "labk4lim", QStringLiteral("<= k4 <="), 103, 211);
}

void TForm1::createSolverGroup() {
  QWidget* p = S;
  rbSolverConopt = makeRadio(p, "rbSolverConopt", "CONOPT", {16, 16, 113, 17});
  rbSolverEmp = makeRadio(p, "rbSolverEmp", "EMP", {16, 32, 113, 17});
  rbSolverKnitro = makeRadio(p, "rbSolverKnitro", "KNITRO", {16, 48, 113, 17});
  rbSolverMinos = makeRadio(p, "rbSolverMinos", "MINOS", {144, 16, 113, 17});
  rbSolverSnop = makeRadio(p, "rbSolverSnop", "SNOP", {144, 32, 113, 17});
  // Default solver choice. These five radios are exclusive only among themselves because they
  // share parent S.
  rbSolverConopt->setChecked(true);
}

void TForm1::createResultsGroup() {
  QWidget* p = GroupBox5;
  Label12 = makeLabel(p, "Label12", QStringLiteral("c1 ="), 16, 24);
  // Each value label sits on the same row as its caption, at x 48 in place of the caption's x 16.
  lblc1 = makeValueLabel(p, "lblc1", 24);
  Label16 = makeLabel(p, "Label16", QStringLiteral("c2 ="), 16, 48);
  lblc2 = makeValueLabel(p, "lblc2", 48);
  Label18 = makeLabel(p, "Label18", QStringLiteral("c3 ="), 16, 72);
  lblc3 = makeValueLabel(p, "lblc3", 72);
  lblc4p = makeLabel(p, "lblc4p", QStringLiteral("c4 ="), 16, 96);
  lblc4 = makeValueLabel(p, "lblc4", 96);
  lblk1p = makeLabel(p, "lblk1p", QStringLiteral("k1 ="), 16, 120);
  lblk1 = makeValueLabel(p, "lblk1", 120);
  Label25 = makeLabel(p, "Label25", QStringLiteral("k2 ="), 16, 144);
  lblk2 = makeValueLabel(p, "lblk2", 144);
  Label26 = makeLabel(p, "Label26", QStringLiteral("k3 ="), 16, 168);
  lblk3 = makeValueLabel(p, "lblk3", 168);
  lblk4p = makeLabel(p, "lblk4p", QStringLiteral("k4 ="), 16, 192);
  lblk4 = makeValueLabel(p, "lblk4", 192);
}

void TForm1::createCommandGroup() {
  QWidget* p = GroupBox4;
  Label4 =
      makeLabel(p, "Label4", QStringLiteral("What do you want to do with the command "), 16, 20);
  Label8 = makeLabel(p, "Label8", QStringLiteral("window when the optimization finishes?"), 16, 36);
  // The two lines of text take their own clicks, so that they do not reach the group box.
  Label4->setAttribute(Qt::WA_NoMousePropagation);
  Label8->setAttribute(Qt::WA_NoMousePropagation);
  // Exclusive within the command group only. rbCMDclose is checked below, so one option is always
  // set.
  rbCMDclose = makeRadio(p, "rbCMDclose", "close", {16, 56, 49, 17});
  rbCMDnotclose = makeRadio(p, "rbCMDnotclose", "do not close", {128, 56, 81, 17});
  rbCMDclose->setChecked(true);
}

// The focus moves through the window's controls by their tab order, into each group box's
// own controls by theirs.
void TForm1::chainTabOrder() {
  // The list is the full focus sequence: after Button1 come the four model radios, then the
  // initial edits with all c before k, then each coefficient's lower and upper limits in turn, and
  // so on. The trailing numbers mark groups and positions within it.
  const std::vector<QWidget*> chain{
      Button1,  // 0
      rb3,
      rb4,
      rbMax3Spring,
      rb3Kelvin,  // 1: GroupBox1
      c1in,
      c2in,
      c3in,
      c4in,  // 2: GroupBox2
      k1in,
      k2in,
      k3in,
      k4in,  //
      c1d,
      c1u,
      c2d,
      c2u,  // 3: GroupBox3
      c3d,
      c3u,
      c4d,
      c4u,  //
      k1d,
      k1u,
      k2d,
      k2u,  //
      k3d,
      k3u,
      k4d,
      k4u,      //
      Button2,  // 4
      Memo1,    // 5
      rbCMDclose,
      rbCMDnotclose,  // 6: GroupBox4
      Button3,
      Button4,
      Button5,  // 7, 8, 9
      rbSolverConopt,
      rbSolverEmp,
      rbSolverKnitro,
      rbSolverMinos,
      rbSolverSnop,  // 11: S
  };
  // Links each widget to the next. With the 41 widgets listed this makes 40 calls; a list of zero
  // or one makes none.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// What a screen reader or a test tool reads for each control: the edits by the coefficient
// they hold, the result labels by their coefficient and the value they show, the captions by
// what they caption, the rest by their text.
void TForm1::nameForAccessibility() {
  // Shared helper for the names built from std::string; the other loops set QString text directly.
  const auto name = [](QWidget* control, const std::string& text) {
    control->setAccessibleName(QString::fromStdString(text));
  };
  // Each pair is a coefficient's initial-value caption and its limits caption. Rows are indexed by
  // coefficient id, so the order must match the ids.
  const std::array<std::pair<QLabel*, QLabel*>, 8> captions{{
      {Label1, Label9},
      {Label2, Label10},
      {Label3, Label11},
      {labc4in, labc4lim},
      {Label5, Label13},
      {Label6, Label14},
      {Label7, Label15},
      {labk4in, labk4lim},
  }};
  // Results captions, in the same id order as captions above.
  const std::array<QLabel*, 8> resultCaptions{Label12, Label16, Label18, lblc4p,
                                              lblk1p,  Label25, Label26, lblk4p};
  for (const auto& info : tarvelin::kCoefficients) {
    // Used to index two 8-entry arrays, so every id in kCoefficients must be below 8.
    const auto index = static_cast<std::size_t>(info.id);
    const std::string c(info.name);
    name(coefficientEdit(info.id, tarvelin::ValueKind::Initial), c + " initial value");
    name(coefficientEdit(info.id, tarvelin::ValueKind::Lower), c + " lower limit");
    name(coefficientEdit(info.id, tarvelin::ValueKind::Upper), c + " upper limit");
    name(captions[index].first, c + " initial value caption");
    name(captions[index].second, c + " limits caption");
    // Passes an empty value because the result labels start with no text.
    resultLabel(info.id)->setAccessibleName(tarvelin::resultAccessibleName(info.id, QString()));
    name(resultCaptions[index], c + " result caption");
  }
  for (QLabel* label : {Label17, Label19, Label20, Label21, Label22, Label4, Label8}) {
    // Copies the text as it is now; a later text change does not update the name.
    label->setAccessibleName(label->text());
  }
  for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5}) {
    button->setAccessibleName(button->text());
  }
  Memo1->setAccessibleName(QStringLiteral("Log output"));
  Image1->setAccessibleName(QStringLiteral("Schema of the model variant"));
}
