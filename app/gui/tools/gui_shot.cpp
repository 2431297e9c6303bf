// zpx-gui-shot: renders the hero banner, a sample of the widgets or the main window to a PNG.
//
//   zpx-gui-shot --what hero|widgets|window|list [--width N] [--height N] [--scale S]
//                [--lang ko|en] [--glyph PNG|none] [--grab widget|screen]
//                [--state start|analyzed|generated] [--describe TEXT] [--update MANIFEST]
//                --out FILE.png
//   zpx-gui-shot --fonts
//
// --what window is the program's own main window on the shipped data of the source tree: at
// start, after an analysis of --describe (with the AI tools found on PATH, fakes in tests), or
// after that and a Generate into a fresh folder; --update shows the update banner for that
// manifest (JSON), and --update-fails TEXT presses its Update button with a download that
// fails with TEXT. Dialogs are answered at once and printed; with --dialog-shot FILE they are
// the real ones instead, and the screen is grabbed into FILE while the first one is open. It
// prints the window's size, minimum size, banner height and scale, in screen pixels.
//
// Sizes are screen pixels. --scale S stands for a screen of 96 × S dpi: fonts follow it through
// Qt's logical DPI and SC = S scales the banner, as on such a screen. --grab screen shows a real
// window and reads its pixels back from the window system (use it under Xvfb); --grab widget
// (the default) renders the widgets, which also works with QT_QPA_PLATFORM=offscreen.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "app/gui/colour.h"
#include "app/gui/dialogs.h"
#include "app/gui/dpi.h"
#include "app/gui/font.h"
#include "app/gui/hero_banner.h"
#include "app/gui/main_window.h"
#include "app/gui/palette.h"
#include "app/gui/pill_button.h"
#include "app/gui/rounded_card.h"
#include "app/gui/text_area.h"
#include "app/gui/theme.h"
#include "app/gui/translations.h"
#include "compiler/compile_env.h"
#include "compiler/overlay.h"
#include "compiler/resource_base.h"
#include "compiler/yaml_module.h"

namespace {

using namespace zpx::gui;

// Zero in width, height or scale means that the option was not given, and main() then picks its
// own value.
struct Options {
  std::string what = "window";
  int width = 0;
  int height = 0;
  double scale = 0;
  std::string lang = "ko";
  std::string glyph = ZPX_DEFAULT_GLYPH;
  std::string grab = "widget";
  std::string out;
  std::string state = "start";
  std::string manifest;
  std::string update_fails;
  std::string dialog_shot;
  std::string describe = "스팀에 낼 2D 로그라이크, 온라인 리더보드";
  bool fonts = false;
};

// Exits with 2, while a PNG that cannot be written makes main() return 1, so a script can tell bad
// arguments from a failed write. Being noreturn, it lets parse() go on after a check without a
// return of its own.
[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr,
               "zpx-gui-shot: %s\nusage: zpx-gui-shot --what hero|widgets|window|list "
               "[--width N] [--height N] [--scale S] [--lang ko|en] [--glyph PNG|none] "
               "[--grab widget|screen] --out FILE.png\n       zpx-gui-shot --fonts\n",
               why);
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves i onto it, so the loop's own ++i then steps past the
    // value. With "--width 800" at i = 1 it returns argv[2] and leaves i at 2, and the loop goes
    // on at 3.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(("missing value after " + a).c_str());
      return argv[++i];
    };
    if (a == "--what") {
      o.what = value();
    } else if (a == "--width") {
      // atoi and atof give 0 for text that is not a number, which has the same effect as leaving
      // the option out.
      o.width = std::atoi(value().c_str());
    } else if (a == "--height") {
      o.height = std::atoi(value().c_str());
    } else if (a == "--scale") {
      o.scale = std::atof(value().c_str());
    } else if (a == "--lang") {
      o.lang = value();
    } else if (a == "--glyph") {
      o.glyph = value();
    } else if (a == "--grab") {
      o.grab = value();
    } else if (a == "--out") {
      o.out = value();
    } else if (a == "--state") {
      o.state = value();
    } else if (a == "--update") {
      o.manifest = value();
    } else if (a == "--update-fails") {
      o.update_fails = value();
    } else if (a == "--dialog-shot") {
      o.dialog_shot = value();
    } else if (a == "--describe") {
      o.describe = value();
    } else if (a == "--fonts") {
      o.fonts = true;
    } else {
      usage(("unknown option " + a).c_str());
    }
  }
  // The choices are checked after the loop, so the options may come in any order and the last of a
  // repeated one counts.
  if (o.what != "hero" && o.what != "widgets" && o.what != "window" && o.what != "list") {
    usage("--what takes hero, widgets, window or list");
  }
  if (o.grab != "widget" && o.grab != "screen") usage("--grab takes widget or screen");
  if (o.state != "start" && o.state != "analyzed" && o.state != "generated") {
    usage("--state takes start, analyzed or generated");
  }
  // --fonts prints to standard output and ends before anything is drawn, so it alone needs no
  // output file.
  if (!o.fonts && o.out.empty()) usage("--out is required");
  return o;
}

// Sample texts in the window's two languages, for judging the look.
struct Sample {
  const char* ko;
  const char* en;
};

// Any language but "en" gets the Korean text. The bytes are decoded as UTF-8 because the samples
// hold Hangul, symbols and emoji.
QString pick(const Options& o, Sample s) { return QString::fromUtf8(o.lang == "en" ? s.en : s.ko); }

// The parent owns the label, but nothing places it: the caller still has to add it to a layout.
QLabel* label(QWidget* parent, const QString& text, std::string_view style) {
  auto* l = new QLabel(text, parent);
  set_theme_style(l, style);
  return l;
}

// Sets font and colour directly instead of through a named style, so neither follows the style
// tables.
QLabel* plain_label(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setFont(ui_font(9));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, qcolor(RC.mute));
  l->setPalette(pal);
  return l;
}

// Adds a strip with a horizontal layout to `into`, `top` pixels below what came before. The layout
// has no margins or spacing, so the gaps inside a row are exactly those that its callers add.
QWidget* row(QWidget* parent, QVBoxLayout* into, int top) {
  auto* r = new QWidget(parent);
  auto* h = new QHBoxLayout(r);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  into->addSpacing(top);
  into->addWidget(r);
  return r;
}

// The cast is unchecked, so pass only widgets made by row(), whose layout is known to be a
// QHBoxLayout.
QHBoxLayout* hbox(QWidget* w) { return static_cast<QHBoxLayout*>(w->layout()); }

// The margins of neighbours add up and do not collapse: two widgets added with 6 and 6 stand 12
// pixels apart.
void add_with_margins(QHBoxLayout* box, QWidget* w, int left, int right) {
  box->addSpacing(left);
  box->addWidget(w);
  box->addSpacing(right);
}

// Sends the enter event straight to the widget, so the hover look shows without moving the real
// pointer. sendEvent delivers before it returns and does not take the event over, which is why it
// can live on the stack.
void hover(QWidget* w) {
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(w, &enter);
}

// Sends a press and no release, so the widget is still held down when the picture is taken.
void press(QWidget* w) {
  QMouseEvent down(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &down);
}

// The width follows from `chars` and not from the longest entry, so different values leave the
// layout unchanged. The box is not editable, so a `current` that is not among the values leaves
// the first entry selected.
QComboBox* combo(QWidget* parent, const QStringList& values, const QString& current, int chars) {
  auto* c = new QComboBox(parent);
  c->setMinimumContentsLength(chars);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->addItems(values);
  c->setCurrentText(current);
  return c;
}

// Cards like the window's, with every state of the buttons and fields on show.
QWidget* widget_sample(QWidget* parent, const Options& o, QComboBox** list_owner) {
  // Everything made here hangs below `column`, and so below `parent`, which frees it. The layouts
  // get zero margins and spacing throughout, so each gap comes from an explicit addSpacing or
  // row() call.
  auto* column = new QWidget(parent);
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  auto* project = (new RoundedCard(column))->pack(v);
  auto* pb = new QVBoxLayout(project->body());
  pb->setContentsMargins(0, 0, 0, 0);
  pb->setSpacing(0);
  pb->addWidget(label(project->body(), pick(o, {"① 무엇을 만드나요?", "① What are you building?"}),
                      "Title.TLabel"));
  pb->addSpacing(2);
  pb->addWidget(label(project->body(),
                      pick(o, {"예: 스팀 출시 2D 로그라이크 · 프리미엄 · 온라인 리더보드",
                               "e.g. a Steam 2D roguelike · premium · online leaderboard"}),
                      "CardSub.TLabel"));
  pb->addSpacing(10);
  TextArea* desc = _mktext(project->body(), 3);
  desc->setPlainText(pick(o, {"스팀에 낼 2D 로그라이크, 온라인 리더보드 123",
                              "A 2D roguelike for Steam with an online leaderboard 123"}));
  pb->addWidget(desc);
  QWidget* actions = row(project->body(), pb, 12);
  (new PillButton(actions, pick(o, {"✨  AI 분석", "✨  Analyze"}), {}, true, RC.surface))
      ->pack(hbox(actions));
  add_with_margins(hbox(actions),
                   plain_label(actions, pick(o, {"●  codex 감지됨 — 분석 준비 완료",
                                                 "●  codex detected — ready to analyze"})),
                   14, 14);
  hbox(actions)->addStretch();

  v->addSpacing(12);
  auto* profile = (new RoundedCard(column))->pack(v);
  auto* fb = new QVBoxLayout(profile->body());
  fb->setContentsMargins(0, 0, 0, 0);
  fb->setSpacing(0);
  fb->addWidget(label(
      profile->body(),
      pick(o, {"② AI가 추론한 프로필 — 필요하면 수정", "② AI-inferred profile — edit if needed"}),
      "Title.TLabel"));
  QWidget* platform = row(profile->body(), fb, 12);
  hbox(platform)->addWidget(label(platform, pick(o, {"플랫폼", "Platform"}), "Field.TLabel"));
  // This box is also handed back through list_owner, for main() to open its list when --what is
  // list.
  QComboBox* platforms = combo(platform, {"game", "web", "app"}, "web", 8);
  add_with_margins(hbox(platform), platforms, 6, 18);
  *list_owner = platforms;
  const Sample flags[] = {{"수익화", "Monetized"},
                          {"회원/로그인", "Accounts/login"},
                          {"서버/DB", "Server/DB"},
                          {"멀티플레이어", "Multiplayer"}};
  // Flips after each box, so the first and third are ticked and the second and fourth are not,
  // which puts both indicator looks in one picture.
  bool ticked = true;
  for (const Sample& f : flags) {
    auto* box = new QCheckBox(pick(o, f), platform);
    set_theme_style(box, "Card.TCheckbutton");
    box->setChecked(ticked);
    ticked = !ticked;
    add_with_margins(hbox(platform), box, 6, 6);
  }
  hbox(platform)->addStretch();
  QWidget* names = row(profile->body(), fb, 10);
  hbox(names)->addWidget(label(names, pick(o, {"프로젝트명", "Project name"}), "Field.TLabel"));
  auto* name = new QLineEdit(QStringLiteral("MyProject"), names);
  add_with_margins(hbox(names), name, 6, 18);
  hbox(names)->addWidget(label(names, pick(o, {"대상 폴더", "Target folder"}), "Field.TLabel"));
  auto* target = new QLineEdit(QStringLiteral("/home/me/game"), names);
  add_with_margins(hbox(names), target, 6, 6);
  (new PillButton(names, pick(o, {"찾기…", "Browse…"}), {}, false, RC.surface))->pack(hbox(names));
  hbox(names)->addStretch();
  QWidget* langs = row(profile->body(), fb, 8);
  hbox(langs)->addWidget(label(
      langs, pick(o, {"생성물 언어 (CLAUDE.md)", "Output language (CLAUDE.md)"}), "Field.TLabel"));
  // Preselects the language of the run, so the Korean and English pictures differ here too.
  add_with_margins(hbox(langs), combo(langs, {"ko", "en"}, QString::fromStdString(o.lang), 5), 6,
                   8);
  hbox(langs)->addWidget(
      label(langs, pick(o, {"(영어권이면 en → CLAUDE.md가 영어로)", "(en → CLAUDE.md in English)"}),
            "CardSub.TLabel"));
  hbox(langs)->addStretch();

  v->addSpacing(12);
  auto* result = (new RoundedCard(column, true))->pack(v, 1);
  auto* rb = new QVBoxLayout(result->body());
  rb->setContentsMargins(0, 0, 0, 0);
  rb->setSpacing(0);
  rb->addWidget(label(result->body(), pick(o, {"결과", "Result"}), "Title.TLabel"));
  rb->addSpacing(8);
  TextArea* panel = _mktext(result->body(), 9);
  // A cursor made from a document starts at its beginning and moves along with what it inserts, so
  // the put() calls below appear in the order in which they are written.
  QTextCursor c(panel->document());
  // Each call starts from a fresh format, so colour and bold never leak into the next piece.
  // Without a colour the foreground stays unset and the text takes the panel's own colour.
  const auto put = [&](const QString& text, std::optional<Colour> colour, bool bold = false) {
    QTextCharFormat f;
    if (colour) f.setForeground(qcolor(*colour));
    if (bold) f.setFont(ui_font(10, true));
    c.insertText(text, f);
  };
  put(pick(o, {"직종 4개 · 규칙 37개\n", "4 roles · 37 rules\n"}), RC.ink, true);
  put(pick(o, {"  ✅  게임플레이 루프 — 직종 스킬로 덮임\n",
               "  ✅  Gameplay loop — covered by a role skill\n"}),
      RC.ok);
  put(pick(o, {"  🔌  결제 — 생태계로 덮임\n", "  🔌  Payments — covered by the ecosystem\n"}),
      RC.eco);
  put(pick(o, {"  ⚠️  리더보드 — 갭 — 스킬 필요\n",
               "  ⚠️  Leaderboard — gap — needs a skill\n"}),
      RC.gap);
  put(pick(o, {"본문 색 텍스트 0123456789 📌 🔔 ◐ ◑ ✕ ⬇\n", "Body text 0123456789 📌 🔔 ◐ ◑ ✕ ⬇\n"}),
      {});
  put(pick(o, {"[생성] → 대상 폴더에 CLAUDE.md", "[Generate] → writes CLAUDE.md"}), RC.mute);
  // The stretch of 1 gives spare height to the panel, while the title and the paste row keep
  // theirs.
  rb->addWidget(panel, 1);
  QWidget* paste = row(result->body(), rb, 10);
  add_with_margins(hbox(paste), plain_label(paste, pick(o, {"수동 JSON", "Manual JSON"})), 0, 8);
  hbox(paste)->addWidget(new QLineEdit(paste), 1);

  v->addSpacing(14);
  auto* footer = new QWidget(column);
  auto* foot = new QHBoxLayout(footer);
  foot->setContentsMargins(0, 0, 0, 0);
  foot->setSpacing(0);
  PillButton* preview = (new PillButton(footer, pick(o, {"미리보기", "Preview"})))->pack(foot);
  foot->addSpacing(8);
  (new PillButton(footer, pick(o, {"붙여넣기 적용", "Apply pasted"})))->pack(foot);
  foot->addSpacing(8);
  PillButton* pressed = (new PillButton(footer, pick(o, {"눌림", "Pressed"})))->pack(foot);
  foot->addSpacing(8);
  PillButton* off = (new PillButton(footer, pick(o, {"꺼짐", "Disabled"})))->pack(foot);
  foot->addStretch();
  PillButton* hot =
      (new PillButton(footer, pick(o, {"🚀  생성", "🚀  Hover"}), {}, true))->pack(foot);
  foot->addSpacing(8);
  (new PillButton(footer, pick(o, {"🚀  생성", "🚀  Generate"}), {}, true))->pack(foot);
  v->addWidget(footer);
  // Freezes one button in each state: one disabled, one plain and one accented button hovered, and
  // one held down. The rest stay idle for comparison.
  off->set_pressable(false);
  hover(preview);
  hover(hot);
  press(pressed);
  // The window is not shown yet, so Qt keeps this as its focus widget and applies it once the
  // window is active. main() must therefore activate the window before the shot, or the focused
  // border is missing.
  name->setFocus();
  return column;
}

// Runs the event loop by hand until the window system reports the window as exposed, for at most 5
// seconds. The window handle is tested first because it is null until the native window exists.
bool wait_exposed(QWidget* w) {
  QElapsedTimer t;
  t.start();
  while (!(w->windowHandle() && w->windowHandle()->isExposed()) && t.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  // Exposure only means that painting may start, so these extra rounds let pending layout and
  // paint events finish. The state is then read again, as it may have changed meanwhile.
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return w->windowHandle() && w->windowHandle()->isExposed();
}

// The screen way reads what the window system really shows, so the window must be exposed first.
// The widget way has the widget paint itself into a pixmap and needs no visible window.
QImage shoot(QWidget* w, const Options& o) {
  if (o.grab == "screen") {
    return w->screen()->grabWindow(w->winId()).toImage();
  }
  return w->grab().toImage();
}

// Answers every dialog at once and tells what it showed.
class PrintedDialogs : public Dialogs {
 public:
  void info(QWidget*, const QString& title, const QString& text) override { print(title, text); }
  void warning(QWidget*, const QString& title, const QString& text) override { print(title, text); }
  void error(QWidget*, const QString& title, const QString& text) override { print(title, text); }
  // An empty path is also what Qt's own folder dialog gives when the user cancels.
  QString choose_directory(QWidget*) override { return {}; }
  bool open_url(const QString&) override { return false; }

 private:
  // Goes to standard output beside the size report, whereas the tool's own complaints go to
  // standard error.
  static void print(const QString& title, const QString& text) {
    std::printf("dialog: %s | %s\n", qPrintable(title), qPrintable(text));
  }
};

// The real window in the state asked for; fails the tool when the state cannot be reached.
std::unique_ptr<MainWindow> main_window(const Options& o, Dialogs& dialogs,
                                        const std::filesystem::path& target) {
  zpx::compiler::settle_resource_base({ZPX_SOURCE_DIR, zpx::compiler::Layout::source_tree});
  zpx::compiler::load_yaml_module(ZPX_TOLBRIN_PATH);
  // Starts from a driver that does no updates. With --update-fails it claims to be a packaged
  // program and its install step throws the given text, so the banner's failure can be shown
  // without any download.
  UpdateDriver driver = no_update_driver();
  if (!o.update_fails.empty()) {
    driver.packaged = [] { return true; };
    // The text is copied into the lambda, so the driver does not depend on how long `o` lives.
    driver.install = [why = o.update_fails](const zpx::json&, const auto&) {
      throw std::runtime_error(why);
    };
  }
  // Static, so that the data outlives this function together with the window that is returned from
  // it.
  static const zpx::compiler::DataSource data{ZPX_SOURCE_DIR, zpx::compiler::english_overlay()};
  auto w = std::make_unique<MainWindow>(o.lang, o.lang, dialogs, data, std::move(driver));
  if (!o.manifest.empty()) w->update_banner()->show_update(zpx::json::parse(o.manifest));
  if (o.state == "start") return w;
  w->description()->setPlainText(QString::fromStdString(o.describe));
  w->analyze();
  QElapsedTimer t;
  t.start();
  // The button becoming pressable again marks the end of the analysis. Events have to be processed
  // while waiting, or results queued for this thread would not arrive. The wait lasts 60 seconds
  // at most.
  while (!w->analyze_button()->pressable() && t.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // The target folder has to be in its field before generate() is called. It is the temporary
  // folder that main() made for this process.
  if (o.state == "generated") {
    w->target_field()->setText(QString::fromStdString(target.string()));
    w->generate();
  }
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments are checked before any Qt object exists, so a usage error needs no display.
  const Options o = parse(argc, argv);
  if (o.scale > 0) {
    // Has to be set before QApplication is built, because Qt reads the variable from the
    // environment. A scale of 1.5 gives 96 × 1.5 = 144; without --scale the variable is left as
    // the caller set it.
    qputenv("QT_FONT_DPI", QByteArray::number(static_cast<int>(std::lround(96 * o.scale))));
  }
  use_screen_pixels();
  QApplication app(argc, argv);
  // Comes after QApplication because Qt's font database needs the application object.
  if (o.fonts) {
    std::printf("%s\n", qPrintable(font_families().join(", ")));
    return 0;
  }
  const double sc = window_scale(app.primaryScreen());
  // Stays empty both for "none" and for a file that cannot be loaded, since QImage reports a
  // failed load as a null image and does not throw.
  std::optional<QImage> glyph;
  if (o.glyph != "none") {
    QImage img(QString::fromStdString(o.glyph));
    if (!img.isNull()) glyph = img;
  }

  if (o.what == "window") {
    zpx::compiler::settle_resource_base({ZPX_SOURCE_DIR, zpx::compiler::Layout::source_tree});
    // Declared before the window, so it is destroyed after it. Installed first as well, so that
    // texts looked up while the window is being built are already translated.
    const std::unique_ptr<QTranslator> toolkit_texts = toolkit_translator(o.lang);
    if (toolkit_texts) QCoreApplication::installTranslator(toolkit_texts.get());
    PrintedDialogs printed;
    // Both possible objects outlive the window, which is declared later and goes first. The cast
    // gives the two branches of the conditional a common type.
    Dialogs& dialogs = o.dialog_shot.empty() ? static_cast<Dialogs&>(printed) : system_dialogs();
    bool dialog_shot = false;
    QTimer poll;
    if (!o.dialog_shot.empty()) {
      // A modal dialog blocks the code that opened it but runs an event loop of its own, so this
      // timer still fires and can reach the dialog from inside.
      QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog_shot) return;
        // Gives the dialog time to paint itself before the screen is read.
        for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Window 0 stands for the whole screen, so the picture shows the dialog in place over the
        // main window. The flag is set only if the file was saved.
        dialog_shot =
            dialog->screen()->grabWindow(0).toImage().save(QString::fromStdString(o.dialog_shot));
        // Closes the dialog as a cancel would, which lets the blocked caller go on.
        dialog->reject();
      });
      poll.start(100);
    }
    // The process id keeps runs at the same time apart, as in zpx-gui-shot-4242 under the
    // temporary directory.
    const std::filesystem::path target =
        std::filesystem::temp_directory_path() / ("zpx-gui-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(target);
    std::unique_ptr<MainWindow> w = main_window(o, dialogs, target);
    // With only one of the two sizes given, the other keeps the window's current value. Qt does
    // not shrink a window below its minimum size, so the printed size can exceed the one asked
    // for.
    if (o.width > 0 || o.height > 0) {
      w->resize(o.width > 0 ? o.width : w->width(), o.height > 0 ? o.height : w->height());
    }
    w->show();
    if (!wait_exposed(w.get())) std::fprintf(stderr, "zpx-gui-shot: the window was not exposed\n");
    // Qt draws focus only in the active window, and on a display without a window manager nothing
    // else may activate it.
    QApplication::setActiveWindow(w.get());
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Needs both the failure text and a manifest. The update is started by a direct call, and
    // events are processed until the banner stops updating, for at most 10 seconds, so that the
    // picture shows the outcome.
    if (!o.update_fails.empty() && !o.manifest.empty()) {
      w->update_banner()->_start_update(zpx::json::parse(o.manifest));
      QElapsedTimer t;
      t.start();
      while (w->update_banner()->updating() && t.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
      }
    }
    const QImage image = shoot(w.get(), o);
    // Comes after the shot and before the write check, so the folder is removed whether or not the
    // PNG can be saved.
    std::filesystem::remove_all(target);
    if (!image.save(QString::fromStdString(o.out))) {
      std::fprintf(stderr, "zpx-gui-shot: cannot write %s\n", o.out.c_str());
      return 1;
    }
    // pt2px is the number of pixels to a point: 96 / 72 prints as 1.3333, and 144 dpi gives
    // 2.0000.
    std::printf("window %dx%d min %dx%d hero %d scale %.2f pt2px %.4f image %dx%d\n", w->width(),
                w->height(), w->minimumWidth(), w->minimumHeight(), w->hero()->height(), w->scale(),
                w->logicalDpiY() / 72.0, image.width(), image.height());
    return 0;
  }

  // The hero, widgets and list pictures share this bare window. It is built after the application
  // object and so destroyed before it, as Qt requires of widgets.
  QWidget top;
  _apply_theme(&top);
  top.setWindowTitle(QStringLiteral("OstrelTolbrin"));
  auto* outer = new QVBoxLayout(&top);
  // Without --width the content is a 900-unit window less 20 pixels on each side. At scale 1.5
  // that is 1350 - 40 = 1310, which the banner gets as it is, while the widget window adds the 40
  // back for its margins.
  const int content_width = o.width > 0 ? o.width : static_cast<int>(std::floor(900 * sc)) - 40;
  QComboBox* list_owner = nullptr;
  if (o.what == "hero") {
    outer->setContentsMargins(0, 0, 0, 0);
    auto* hero = new HeroBanner(&top, QStringLiteral(ZPX_VERSION), glyph, o.lang, sc);
    if (o.height > 0) hero->setFixedHeight(o.height);
    outer->addWidget(hero);
    top.setFixedWidth(content_width);
  } else {
    outer->setContentsMargins(20, 14, 20, 14);
    outer->setSpacing(0);
    // Fills list_owner; in the hero branch it stays null.
    outer->addWidget(widget_sample(&top, o, &list_owner), 1);
    top.setFixedWidth(o.width > 0 ? o.width : content_width + 40);
    top.setFixedHeight(o.height > 0 ? o.height : top.sizeHint().height());
  }
  top.show();
  if (!wait_exposed(&top)) std::fprintf(stderr, "zpx-gui-shot: the window was not exposed\n");
  QApplication::setActiveWindow(&top);
  for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);

  QImage image;
  if (o.what == "list" && list_owner) {
    list_owner->showPopup();
    // The list opens in a top-level window of its own, so a shot of `top` does not contain it and
    // the two have to be joined by hand.
    QWidget* popup = list_owner->view()->window();
    wait_exposed(popup);
    const QRect field(list_owner->mapTo(&top, QPoint(0, 0)), list_owner->size());
    // Cuts out the field with 20 pixels to the left, above and below and 40 to the right. A 120 ×
    // 30 field gives a piece of 180 × 70.
    const QImage under = shoot(&top, o).copy(field.adjusted(-20, -20, 40, 20));
    const QImage list = o.grab == "screen" ? popup->screen()->grabWindow(popup->winId()).toImage()
                                           : popup->grab().toImage();
    // Makes room for the list below the piece. With that 180 × 70 piece and a 120 × 90 list the
    // image is max(180, 140) = 180 wide and 160 high.
    image = QImage(std::max(under.width(), list.width() + 20), under.height() + list.height(),
                   QImage::Format_RGB32);
    image.fill(qcolor(RC.canvas));
    QPainter p(&image);
    p.drawImage(0, 0, under);
    // The field's left edge lies at 20 and its bottom 20 above the end of the piece, so the list
    // hangs directly below it. In the example it covers y 50 to 140 and leaves 20 pixels of
    // canvas. The painter ends with this block, before the image is saved.
    p.drawImage(20, under.height() - 20, list);
  } else {
    image = shoot(&top, o);
  }
  // Qt picks the image format from the file name's suffix, so the name should end in .png.
  if (!image.save(QString::fromStdString(o.out))) {
    std::fprintf(stderr, "zpx-gui-shot: cannot write %s\n", o.out.c_str());
    return 1;
  }
  std::printf("%s: %dx%d, scale %.2f, %s\n", o.out.c_str(), image.width(), image.height(), sc,
              o.lang.c_str());
  return 0;
}
