#include "app/gui/main_window.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "ai/tool_lookup.h"
#include "app/gui/agent_choice.h"
#include "app/gui/analysis_run.h"
#include "app/gui/assets.h"
#include "app/gui/colour.h"
#include "app/gui/dialogs.h"
#include "app/gui/display.h"
#include "app/gui/dpi.h"
#include "app/gui/field_width.h"
#include "app/gui/font.h"
#include "app/gui/guarded.h"
#include "app/gui/hero_banner.h"
#include "app/gui/palette.h"
#include "app/gui/pill_button.h"
#include "app/gui/qt_text.h"
#include "app/gui/result_panel.h"
#include "app/gui/rounded_card.h"
#include "app/gui/style_name.h"
#include "app/gui/text_area.h"
#include "app/gui/theme.h"
#include "app/gui/update_banner.h"
#include "app/gui/window_size.h"
#include "base/value.h"
#include "compiler/compile_env.h"
#include "compiler/display_names.h"
#include "compiler/labels.h"
#include "update/version.h"

namespace zpx::gui {
namespace {

int scaled(int pixels, double sc) { return static_cast<int>(std::floor(pixels * sc)); }

QVBoxLayout* column_of(QWidget* w) {
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  return v;
}

// A plain frame in the card body, stacked below what is there after `above` pixels, and `below`
// pixels before what follows.
QHBoxLayout* add_row(QWidget* body, QVBoxLayout* into, int above, int below = 0) {
  auto* row = new QWidget(body);
  fill_background(row, RC.surface);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  into->addSpacing(above);
  into->addWidget(row);
  into->addSpacing(below);
  return h;
}

void add_left(QHBoxLayout* row, QWidget* w, int left = 0, int right = 0) {
  if (left > 0) row->addSpacing(left);
  row->addWidget(w);
  if (right > 0) row->addSpacing(right);
}

QLabel* styled_label(QWidget* parent, const std::string& text, std::string_view style) {
  auto* label = new QLabel(q(text), parent);
  set_theme_style(label, style);
  return label;
}

// The card's small grey labels: `mute` on `surface`, FONT 9.
QLabel* muted_label(QWidget* parent, const std::string& text) {
  return plain_label(parent, q(text), RC.mute, RC.surface, 9);
}

}  // namespace

MainWindow::MainWindow(std::string ui_lang, std::string output_lang, Dialogs& dialogs,
                       const compiler::DataSource& data, const ResourceBase& resources,
                       UpdateDriver update, StartOrder order)
    : dialogs_(dialogs), data_(data), uilang_(std::move(ui_lang)) {
  // Qt turns points into pixels by the screen's logical DPI itself (see dpi.h), so the scale is
  // all that is left to settle here.
  sc_ = window_scale(screen());
  setWindowTitle(QStringLiteral("OstrelTolbrin"));
  resize(scaled(900, sc_), scaled(880, sc_));
  setMinimumSize(scaled(760, sc_), scaled(700, sc_));
  fill_background(this, RC.canvas);
  _apply_theme(this);

  icon_file_ = _asset(resources, "app.ico");
  const QImage glyph(QString::fromStdU16String(_asset(resources, "glyph.png").u16string()));
  if (!glyph.isNull()) glyph_ = glyph;

  // The column scrolls only where the window is shorter than its cards can shrink to (a small
  // screen with the update banner, or a window made short by hand).
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->verticalScrollBar()->setStyleSheet(scroll_bar_style_sheet());
  QVBoxLayout* window_column = column_of(this);
  window_column->addWidget(scroll_, 1);
  content_ = new QWidget;
  fill_background(content_, RC.canvas);
  auto* frame = column_of(content_);
  frame->setContentsMargins(20, 14, 20, 0);
  outer_ = new QWidget(content_);
  fill_background(outer_, RC.canvas);
  frame->addWidget(outer_);
  scroll_->setWidget(content_);
  scroll_->setFocusPolicy(Qt::NoFocus);
  fill_background(scroll_->viewport(), RC.canvas);
  outer_layout_ = column_of(outer_);
  // The footer (and the update banner below it) stays on screen while the cards scroll.
  bottom_ = new QWidget(this);
  fill_background(bottom_, RC.canvas);
  window_column->addWidget(bottom_);
  bottom_layout_ = column_of(bottom_);
  bottom_layout_->setContentsMargins(20, 14, 20, 14);

  hero_ = new HeroBanner(outer_, QString::fromLatin1(update::VERSION), glyph_, uilang_, sc_);
  outer_layout_->addWidget(hero_);
  update_banner_ = new UpdateBanner(*this, std::move(update));

  build_project_card();
  build_profile_card();
  build_result_card();
  language_->setCurrentText(q(output_lang));
  build_footer();
  set_tab_order();
  description_->setFocus();
  // The design's sizes assume its own font; with taller fallback fonts the window grows to keep
  // the result panel's lines rather than squeezing them.
  const int needed =
      frame->contentsMargins().top() + outer_->sizeHint().height() + bottom_->sizeHint().height();
  resize(width(), default_height(scaled(880, sc_), needed, screen_room().height()));
  fit_to_screen();

  // Compiled here all the same, so that a start whose data fails fails before the window shows.
  first_preview_ = compile_preview();
  if (order == StartOrder::at_once) {
    finish_start();
  } else {
    hero_->installEventFilter(this);
  }
}

void MainWindow::set_icon() {
  const QIcon icon(QString::fromStdU16String(icon_file_.u16string()));
  if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
  }
}

void MainWindow::finish_start() {
  if (!first_preview_) return;
  show_preview(*first_preview_, false);
  first_preview_.reset();
  set_icon();
  // Only a window that was built asks the network: a start that fails leaves no thread behind
  // that could outlive the application object it uses.
  update_banner_->start_check();
  platform::return_free_memory();
}

std::string MainWindow::tr(std::string_view k, std::initializer_list<Named> values) const {
  return gui::tr(uilang_, k, values);
}

void MainWindow::build_project_card() {
  outer_layout_->addSpacing(14);
  project_card_ = (new RoundedCard(outer_))->pack(outer_layout_);
  QWidget* body = project_card_->body();
  QVBoxLayout* v = column_of(body);
  v->addWidget(styled_label(body, tr("sec1"), "Title.TLabel"), 0, Qt::AlignLeft);
  v->addSpacing(2);
  v->addWidget(styled_label(body, tr("sec1_hint"), "CardSub.TLabel"), 0, Qt::AlignLeft);
  v->addSpacing(10);
  description_ = _mktext(body, 3);
  description_->setTabChangesFocus(true);
  description_->installEventFilter(this);
  v->addWidget(description_);

  QHBoxLayout* actions = add_row(body, v, 12);
  QWidget* row = actions->parentWidget();
  analyze_button_ = (new PillButton(row, q(tr("ai_btn")), {}, true, RC.surface))->pack(actions);
  const std::string ai = ai::ai_available();
  status_ = muted_label(row, ai.empty() ? tr("st_noai") : tr("st_ready", {{"ai", ai}}));
  add_left(actions, status_, 14, 14);
  actions->addStretch();
  cancel_button_ = (new PillButton(row, q(tr("cancel")), {}, false, RC.surface))->pack(actions);
  cancel_button_->hide();
  analyze_button_->cmd = guarded([this] { analyze(); });
  cancel_button_->cmd = guarded([this] { cancel_analysis(); });

  QHBoxLayout* run_row = add_row(body, v, 6);
  run_line_ = muted_label(run_row->parentWidget(), "");
  // A tool's long line must never widen the window.
  run_line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  run_row->addWidget(run_line_, 1);
  run_line_->hide();
  run_timer_ = new QTimer(this);
  run_timer_->setInterval(200);
  QObject::connect(run_timer_, &QTimer::timeout, this, [this] {
    if (run_) run_line_->setText(q(run_->line(uilang_)));
  });
  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape_->setEnabled(false);
  QObject::connect(escape_, &QShortcut::activated, this, guarded([this] { cancel_analysis(); }));
}

void MainWindow::build_profile_card() {
  outer_layout_->addSpacing(12);
  profile_card_ = (new RoundedCard(outer_))->pack(outer_layout_);
  QWidget* body = profile_card_->body();
  QVBoxLayout* v = column_of(body);
  v->addWidget(styled_label(body, tr("sec2"), "Title.TLabel"), 0, Qt::AlignLeft);
  v->addSpacing(2);
  v->addWidget(styled_label(body, tr("sec2_hint"), "CardSub.TLabel"), 0, Qt::AlignLeft);
  v->addSpacing(10);

  QHBoxLayout* platform_row = add_row(body, v, 2, 2);
  QWidget* row = platform_row->parentWidget();
  add_left(platform_row, styled_label(row, tr("f_platform"), "Field.TLabel"));
  platform_ = selector(row, {"game", "web", "app"}, "web", 8);
  add_left(platform_row, platform_, 6, 18);
  static constexpr std::array<std::string_view, 4> FLAG_KEYS = {"flag_monetized", "flag_accounts",
                                                                "flag_backend", "flag_multiplayer"};
  for (std::size_t i = 0; i < FLAG_KEYS.size(); ++i) {
    flags_[i] = new QCheckBox(q(tr(FLAG_KEYS[i])), row);
    set_theme_style(flags_[i], "Card.TCheckbutton");
    add_left(platform_row, flags_[i], 6, 6);
  }
  platform_row->addStretch();

  QHBoxLayout* name_row = add_row(body, v, 10);
  row = name_row->parentWidget();
  add_left(name_row, styled_label(row, tr("f_name"), "Field.TLabel"));
  name_ = entry(row, 18);
  name_->setText(QStringLiteral("MyProject"));
  add_left(name_row, name_, 6, 18);
  add_left(name_row, styled_label(row, tr("f_target"), "Field.TLabel"));
  target_ = entry(row, 30);
  add_left(name_row, target_, 6, 6);
  browse_ = (new PillButton(row, q(tr("browse")), guarded([this] { browse(); }), false, RC.surface))
                ->pack(name_row);
  name_row->addStretch();

  QHBoxLayout* lang_row = add_row(body, v, 8);
  row = lang_row->parentWidget();
  add_left(lang_row, styled_label(row, tr("f_lang"), "Field.TLabel"));
  language_ = selector(row, {"ko", "en"}, "ko", 5);
  add_left(lang_row, language_, 6, 0);
  add_left(lang_row, styled_label(row, tr("f_lang_hint"), "CardSub.TLabel"), 8, 8);
  lang_row->addStretch();

  QHBoxLayout* agents_row = add_row(body, v, 8);
  row = agents_row->parentWidget();
  const std::vector<compiler::Agent> remembered = remembered_agents();
  QLabel* also_for = nullptr;
  for (std::size_t i = 0; i < compiler::AGENTS.size(); ++i) {
    // Five a row keeps the card as narrow as before; the later rows start under the first box.
    if (i == 0) {
      also_for = styled_label(row, tr("f_also_for"), "Field.TLabel");
      add_left(agents_row, also_for);
    } else if (i % AGENTS_A_ROW == 0) {
      agents_row->addStretch();
      agents_row = add_row(body, v, 4);
      row = agents_row->parentWidget();
      agents_row->addSpacing(also_for->sizeHint().width());
    }
    agents_[i] = new QCheckBox(q(compiler::AGENTS[i].title), row);
    set_theme_style(agents_[i], "Card.TCheckbutton");
    agents_[i]->setChecked(std::find(remembered.begin(), remembered.end(),
                                     compiler::AGENTS[i].agent) != remembered.end());
    connect(agents_[i], &QCheckBox::toggled, this, [this] { remember_agents(chosen_agents()); });
    add_left(agents_row, agents_[i], 6, 6);
  }
  guard_ = new QCheckBox(q(tr("f_guard")), row);
  set_theme_style(guard_, "Card.TCheckbutton");
  guard_->setChecked(remembered_guard());
  connect(guard_, &QCheckBox::toggled, this, [](bool on) { remember_guard(on); });
  add_left(agents_row, guard_, 12, 6);
  agents_row->addStretch();
}

std::vector<compiler::Agent> MainWindow::chosen_agents() const {
  std::vector<compiler::Agent> chosen;
  for (std::size_t i = 0; i < compiler::AGENTS.size(); ++i) {
    if (agents_[i]->isChecked()) chosen.push_back(compiler::AGENTS[i].agent);
  }
  return chosen;
}

void MainWindow::build_result_card() {
  outer_layout_->addSpacing(12);
  result_card_ = (new RoundedCard(outer_, true))->pack(outer_layout_, 1);
  QWidget* body = result_card_->body();
  QVBoxLayout* v = column_of(body);
  v->addWidget(styled_label(body, tr("c_result"), "Title.TLabel"), 0, Qt::AlignLeft);
  v->addSpacing(8);
  panel_ = _mktext(body, 9);
  panel_->setTabChangesFocus(true);
  // Output to read and copy from; Tab passes it by.
  panel_->setFocusPolicy(Qt::ClickFocus);
  // Text longer than the panel shows a scroll bar as the cue that more follows.
  panel_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  panel_->verticalScrollBar()->setStyleSheet(scroll_bar_style_sheet());
  // Where the window is too short for everything (the update banner on a small screen), the
  // panel gives up lines down to three; below that the column scrolls.
  panel_->setMinimumHeight(panel_->height_for_lines(3));
  make_result_tags(panel_);
  v->addWidget(panel_, 1);

  QHBoxLayout* paste_row = add_row(body, v, 10);
  QWidget* row = paste_row->parentWidget();
  add_left(paste_row, muted_label(row, tr("manual_json")), 0, 8);
  manual_json_ = new QLineEdit(row);
  paste_row->addWidget(manual_json_, 1);
  QObject::connect(manual_json_, &QLineEdit::returnPressed, this,
                   guarded([this] { apply_pasted(); }));
}

void MainWindow::build_footer() {
  footer_ = new QWidget(bottom_);
  fill_background(footer_, RC.canvas);
  auto* foot = new QHBoxLayout(footer_);
  foot->setContentsMargins(0, 0, 0, 0);
  foot->setSpacing(0);
  generate_button_ =
      new PillButton(footer_, q(tr("foot_gen")), guarded([this] { generate(); }), true, RC.canvas);
  preview_button_ = new PillButton(footer_, q(tr("foot_preview")), guarded([this] { preview(); }),
                                   false, RC.canvas);
  paste_button_ = new PillButton(footer_, q(tr("foot_paste")), guarded([this] { apply_pasted(); }),
                                 false, RC.canvas);
  foot->addWidget(preview_button_);
  add_left(foot, paste_button_, 8, 8);
  foot->addStretch();
  foot->addWidget(generate_button_);
  bottom_layout_->addWidget(footer_);
}

void MainWindow::set_tab_order() {
  std::vector<QWidget*> chain = {description_, platform_, flags_[0], flags_[1], flags_[2],
                                 flags_[3],    name_,     target_,   language_};
  chain.insert(chain.end(), std::begin(agents_), std::end(agents_));
  chain.push_back(guard_);
  chain.push_back(manual_json_);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+Enter in the description presses Analyze, as in a chat box; Enter stays a line break.
  if (watched == description_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & Qt::ControlModifier)) {
      if (analyze_button_->pressable()) run_guarded([this] { analyze(); });
      return true;
    }
  }
  // The banner is drawn in every frame (the window's own background never is, covered as it
  // is): posted from its first paint, the rest of the start runs once that frame is out.
  if (watched == hero_ && event->type() == QEvent::Paint && first_preview_) {
    hero_->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] { finish_start(); });
  }
  return QWidget::eventFilter(watched, event);
}

QSize MainWindow::screen_room() const {
  const QScreen* s = screen();
  if (!s) return {};
  const QSize frame = frameGeometry().size() - geometry().size();
  return s->availableGeometry().size() - frame.expandedTo(QSize(0, 0));
}

void MainWindow::fit_to_screen() {
  const QSize room = screen_room();
  setMinimumSize(within_room(scaled(760, sc_), room.width()),
                 within_room(scaled(700, sc_), room.height()));
  resize(within_room(width(), room.width()), within_room(height(), room.height()));
  // The system places the window; one it placed for a taller size (its frame above the screen's
  // top, under Wine) comes back inside, title bar and all.
  const QScreen* s = screen();
  if (!s || !isVisible()) return;
  const QRect area = s->availableGeometry();
  QRect frame = frameGeometry();
  if (frame.right() > area.right()) frame.moveRight(area.right());
  if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
  if (frame.left() < area.left()) frame.moveLeft(area.left());
  if (frame.top() < area.top()) frame.moveTop(area.top());
  if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
}

void MainWindow::grow_by(int extra) {
  if (isMaximized() || isFullScreen()) return;
  resize(width(), grown_height(height(), extra, screen_room().height()));
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_once_) return;
  shown_once_ = true;
  // The frame is known once shown, on Windows only once the show has been handled: a window past
  // the screen with it comes back inside.
  fit_to_screen();
  QTimer::singleShot(0, this, [this] { fit_to_screen(); });
}

void MainWindow::browse() {
  const QString chosen = dialogs_.choose_directory(this);
  // Qt's chooser answers with `/`; the field shows the path as the system writes it.
  if (!chosen.isEmpty()) target_->setText(QDir::toNativeSeparators(chosen));
}

void MainWindow::set_status(const std::string& text) { status_->setText(q(text)); }

void MainWindow::put(std::string_view text, std::initializer_list<std::string_view> tags) {
  append_tagged(panel_, text, tags);
}

compiler::Profile MainWindow::profile() const {
  return compiler::Profile{platform_->currentText().toStdString(), flags_[0]->isChecked(),
                           flags_[1]->isChecked(), flags_[2]->isChecked(), flags_[3]->isChecked()};
}

compiler::CompileResult MainWindow::compile_preview() const {
  return compiler::compile_env(data_, profile(), name_->text().toStdString());
}

void MainWindow::preview(bool append) { show_preview(compile_preview(), append); }

void MainWindow::show_preview(const compiler::CompileResult& result, bool append) {
  if (!append) panel_->clear();
  put("\n" +
          tr("roles_h", {{"n", std::to_string(result.roles.size())},
                         {"m", std::to_string(result.rule_count)}}) +
          "\n",
      {"h"});
  for (const compiler::RoleEntry& role : result.roles) {
    const auto label = compiler::domain_label(role.domain, uilang_);
    const std::string name = compiler::role_name(role, uilang_, data_.overlay);
    put("  " + display_text(role.icon) + " " + name + " ", {"title"});
    put("(" + std::string(label.value_or(role.domain)) + ") — " +
            std::to_string(role.skills.size()) + tr("skills_suffix") + "\n",
        {"muted"});
  }
  put("\n" + tr("gen_hint"), {"muted"});
}

}  // namespace zpx::gui
