/*
 * Builds the drawn controller panel: a clickable PanelControlButton and an ElidedLabel for every
 * control in ControlTable, the page bar keys, the page captions and two warnings. setContent
 * refreshes every control from a PanelContent and the plug-in mode: dimmed, lit, tooltip,
 * accessible text and label. layoutChildren places all children and sets their pixel fonts from
 * the widget's current size through PanelGeometry, and runs on every resize. paintEvent draws the
 * panel body with PanelBody, cached in a pixmap on screen and drawn directly on paper. Clicks
 * leave as controlClicked(control number) or pageActionTriggered(action name).
 */
#include "ui/FrontPanel.h"

#include "editor/PlainText.h"
#include "model/ControllerLayout.h"
#include "ui/ControlTable.h"
#include "ui/ElidedLabel.h"
#include "ui/PanelBody.h"
#include "ui/PanelColours.h"
#include "ui/PanelControlButton.h"
#include "ui/PanelGeometry.h"
#include "ui/PanelPageButton.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <array>

using PanelGeometry::PageItem;

namespace {

// A label of "-" means an empty slot. It is treated like an empty label when deciding the lit
// state and the spoken name.
const QString EmptyLabel = QStringLiteral("-");
// Only encoders, buttons and LED buttons have outlet names. Faders and pan knobs get nullptr and
// so no alias object.
const char *outletFormat(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Encoder:
        return "vxRotaryBtn";
    case ControlKind::Button:
        return "vx_ctrl_Btn";
    case ControlKind::LedButton:
        return "vx_ctrl_LED";
    default:
        return nullptr;
    }
}

// Shown while PanelContent::pageLimitWarning is set.
const QString PageLimitText =
    QStringLiteral("Over 25 pages: more than the Corvessa is made to page through");
// Shown and hidden only through setFadersLocked, not by setContent.
const QString FadersLockedText =
    QStringLiteral("Insert/Effect mode: only the eight encoders carry parameters");

// One key of the page bar. The object name is the action it triggers.
struct PageKey
{
    PageItem item;
    const char *action;
    const char *text; // UTF-8
    PanelPageButton::Glyph glyph;
    PanelPageButton::Role role;
    const char *toolTip;
    const char *accessibleName;
};

using Glyph = PanelPageButton::Glyph;
using Role = PanelPageButton::Role;

// The order of this array is the order the keys are created in and their index in
// Private::pageButtons. Each action string becomes both the button's object name and the text
// pageActionTriggered emits.
constexpr std::array<PageKey, 11> PageButtons{{
    {PageItem::FirstPage, "firstPageButtonPressed", "\u23EE", Glyph::ToFirst, Role::Normal,
     "Show the first page", "First page"},
    {PageItem::PrevPage, "prevPageButtonPressed", "\u25C0 Prev", Glyph::Back, Role::Normal,
     "Show the previous page", "Previous page"},
    {PageItem::NextPage, "nextPageButtonPressed", "Next \u25B6", Glyph::Forward, Role::Normal,
     "Show the next page", "Next page"},
    {PageItem::LastPage, "lastPageButtonPressed", "\u23ED", Glyph::ToLast, Role::Normal,
     "Show the last page", "Last page"},
    {PageItem::NewPage, "newPageButtonPressed", "Add Page", Glyph::None, Role::Normal,
     "Add a new page of empty controls", "Add page"},
    {PageItem::DeletePage, "deletePageButtonPressed", "Delete Page", Glyph::None, Role::Normal,
     "Delete the page on show", "Delete page"},
    {PageItem::ClearAllPages, "clearAllPagesButtonPressed", "Clear All", Glyph::None,
     Role::Destructive, "Clear every page of the mapping", "Clear all pages"},
    {PageItem::MoveFirst, "vxMovePage_First", "To First", Glyph::None, Role::Normal,
     "Move the page on show to the first place", "Move page to first"},
    {PageItem::MovePrev, "vxMovePage_Prev", "Left", Glyph::None, Role::Normal,
     "Move the page on show one place to the left", "Move page left"},
    {PageItem::MoveNext, "vxMovePage_Next", "Right", Glyph::None, Role::Normal,
     "Move the page on show one place to the right", "Move page right"},
    {PageItem::MoveLast, "vxMovePage_Last", "To Last", Glyph::None, Role::Normal,
     "Move the page on show to the last place", "Move page to last"},
}};

// A control carries a parameter when its slot exists and holds one.
bool carriesParameter(const PanelContent &content, int n)
{
    const QString &text = content.labelText[n];
    // For example, slot 4 with label "-" does not carry a parameter, and neither does any label on
    // a control whose slot is -1.
    return content.slot[n] >= 0 && !text.isEmpty() && text != EmptyLabel;
}

// What a screen reader says for a control: which it is, the slot it shows
// and the parameter there.
QString controlAccessibleName(const QString &name, const PanelContent &content, int n,
                              bool unavailable)
{
    // Unavailability is checked first, then a missing slot. Only after that is the label read,
    // with "-" or an empty label read out as "empty".
    if (unavailable)
        return QStringLiteral("%1, unavailable in Insert/Effect mode").arg(name);
    if (content.slot[n] < 0)
        return QStringLiteral("%1, no slot on this page").arg(name);
    const QString &text = content.labelText[n];
    return QStringLiteral("%1, slot %2: %3")
        .arg(name)
        .arg(content.slot[n])
        .arg(text.isEmpty() || text == EmptyLabel ? QStringLiteral("empty") : text);
}

QString controlAccessibleDescription(bool unavailable)
{
    if (unavailable)
        return QStringLiteral("In Insert/Effect mode only the eight encoders carry parameters");
    return QStringLiteral("Space or Enter puts the selected parameter here; drag it onto another "
                          "control to exchange the two");
}

// On a printed sheet only the page arrows stand for keys of the controller.
bool isPrinted(PageItem item)
{
    // The remaining keys are editing actions with no printed counterpart, so they are hidden on
    // paper.
    return item == PageItem::FirstPage || item == PageItem::PrevPage ||
           item == PageItem::NextPage || item == PageItem::LastPage;
}

QString controlToolTip(const QString &name, const PanelContent &content, int n, bool unavailable)
{
    // Unlike the spoken name, the tooltip shows the label text as it stands, including "-".
    if (unavailable)
        return QStringLiteral("%1 \u2014 unavailable in Insert/Effect mode").arg(name);
    if (content.slot[n] < 0)
        return QStringLiteral("%1 \u2014 no slot on this page").arg(name);
    return QStringLiteral("%1 \u2014 slot %2: %3")
        .arg(name)
        .arg(content.slot[n])
        .arg(content.labelText[n]);
}

// QLabel text follows WindowText and, in some styles, Text, so both roles get the colour.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// A pixel size replaces any point size, so captions follow the panel's drawn scale rather than the
// screen's font settings.
void setPixelFont(QWidget *widget, int pixels, bool bold = false)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

// Arrays are indexed by control number and by PageButtons position, matching ControlTable and the
// PageButtons array.
class FrontPanel::Private
{
public:
    std::array<PanelControlButton *, ControlTable::ControlCount> controls{};
    std::array<ElidedLabel *, ControlTable::ControlCount> labels{};
    std::array<QPushButton *, PageButtons.size()> pageButtons{};
    QLabel *pageText = nullptr;
    QLabel *totalPages = nullptr;
    QLabel *pageLimitWarning = nullptr;
    QLabel *fadersLockedWarning = nullptr;
    QPixmap body; // the drawn panel behind the children, redrawn on resize
};

// Used on screen; the paper surface is chosen with the other constructor.
FrontPanel::FrontPanel(QWidget *parent) : FrontPanel(Surface::Screen, parent) {}

FrontPanel::FrontPanel(Surface surface, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    // Set before anything asks for the colours: every part draws on paper.
    if (surface == Surface::Paper)
        setProperty(PanelColours::PaperProperty, true);
    // The colours are read once here for the children's fixed colours; painting and setContent
    // read them again each time.
    const PanelColours colours = PanelColours::forWidget(this);

    for (const PanelControl &control : ControlTable::controls()) {
        auto *button = new PanelControlButton(control, this);
        const int number = control.controlNumber;
        // The number is captured by value, so each button always reports its own control.
        connect(button, &QAbstractButton::clicked, this,
                [this, number] { emit controlClicked(number); });
        d->controls[number] = button;
        // The encoder, button and LED-button widgets also answer to their
        // outlet names (vxRotaryBtn1, vx_ctrl_Btn1, vx_ctrl_LED1) for code
        // that looks them up that way; the button itself keeps its handler name.
        if (const char *outlet = outletFormat(control.kind)) {
            // A lookup by outlet name finds this QObject, not the button; its parent() is the
            // button.
            auto *alias = new QObject(button);
            alias->setObjectName(QLatin1String(outlet) + QString::number(control.numberInFamily));
        }

        auto *label = new ElidedLabel(this);
        label->setObjectName(control.label);
        label->setAlignment(Qt::AlignCenter);
        d->labels[number] = label;
    }

    for (std::size_t i = 0; i < PageButtons.size(); ++i) {
        const PageKey &key = PageButtons[i];
        auto *button = new PanelPageButton(QString::fromUtf8(key.text), key.glyph, key.role, this);
        const QString action = QString::fromLatin1(key.action);
        button->setObjectName(action);
        button->setToolTip(QString::fromUtf8(key.toolTip));
        button->setAccessibleName(QString::fromUtf8(key.accessibleName));
        connect(button, &QPushButton::clicked, this,
                [this, action] { emit pageActionTriggered(action); });
        d->pageButtons[i] = button;
        // On paper only the four page arrows stay; the rest are hidden as not printed.
        if (colours.paper && !isPrinted(key.item))
            button->hide();
    }

    d->pageText = new QLabel(this);
    d->pageText->setObjectName(QStringLiteral("lab_PageCurrentlyDisplayed"));
    d->pageText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(d->pageText, colours.displayText);

    d->totalPages = new QLabel(this);
    d->totalPages->setObjectName(QStringLiteral("labTotalPagesIndicator"));
    d->totalPages->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // darker(135) gives about 74 % of the display text's brightness, setting the total apart from
    // the current page.
    setTextColour(d->totalPages, colours.displayText.darker(135));

    d->pageLimitWarning = new QLabel(PageLimitText, this);
    d->pageLimitWarning->setObjectName(QStringLiteral("pageLimitWarning"));
    d->pageLimitWarning->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->pageLimitWarning->setWordWrap(true);
    setTextColour(d->pageLimitWarning, colours.warning);
    d->pageLimitWarning->hide();

    d->fadersLockedWarning = new QLabel(FadersLockedText, this);
    d->fadersLockedWarning->setObjectName(QStringLiteral("fadersLockedWarning"));
    d->fadersLockedWarning->setAlignment(Qt::AlignCenter);
    d->fadersLockedWarning->setWordWrap(true);
    d->fadersLockedWarning->setMargin(4);
    // Text and a 1-pixel border in the warning colour, over the same colour at alpha 34 of 255,
    // which is about 13 % opacity.
    d->fadersLockedWarning->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 34);"
                       " border: 1px solid %1; border-radius: 4px; }")
            .arg(colours.warning.name())
            .arg(colours.warning.red())
            .arg(colours.warning.green())
            .arg(colours.warning.blue()));
    d->fadersLockedWarning->hide();

    // A default content in Instrument mode gives every control its tooltip, accessible text and
    // label before any real content arrives.
    setContent(PanelContent(), PluginMode::Instrument);
    // The page captions are blanked after setContent so they stay empty until real content sets
    // them.
    d->pageText->clear();
    d->totalPages->clear();
    // Fixes the minimum at 640×300, below which the drawn panel is not laid out.
    setMinimumSize(minimumSizeHint());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Places the children at the size the widget has now, before any resize event.
    layoutChildren();
}

FrontPanel::~FrontPanel() = default;

QSize FrontPanel::sizeHint() const
{
    return QSize(1000, 460);
}

QSize FrontPanel::minimumSizeHint() const
{
    return QSize(640, 300);
}

// The mode decides dimming, and the content decides lighting and texts. The faders-locked warning
// is left to setFadersLocked.
void FrontPanel::setContent(const PanelContent &content, PluginMode mode)
{
    const PanelColours colours = PanelColours::forWidget(this);
    for (const PanelControl &control : ControlTable::controls()) {
        const int n = control.controlNumber;
        // In insert/effect mode only the eight encoders carry parameters; the
        // rest stay clickable so the editor can say why nothing happens.
        const bool unavailable = !ControllerLayout::isAvailable(mode, n);
        PanelControlButton *button = d->controls[n];
        button->setDimmed(unavailable);
        // A control lights only when it is available and carries a parameter. For example, in
        // Insert/Effect mode a fader with a parameter stays unlit and dimmed.
        button->setLit(!unavailable && carriesParameter(content, n));
        const QString name = ControllerLayout::controlName(n);
        button->setToolTip(plainToolTip(controlToolTip(name, content, n, unavailable)));
        button->setAccessibleName(controlAccessibleName(name, content, n, unavailable));
        button->setAccessibleDescription(controlAccessibleDescription(unavailable));

        ElidedLabel *label = d->labels[n];
        label->setFullText(content.labelText[n]);
        // Unavailable controls get the dimmed colour on their label as well as on the button.
        setTextColour(label, unavailable ? colours.dimmedText : colours.labelText);
    }
    d->pageText->setText(content.pageText);
    d->totalPages->setText(content.totalPagesText);
    d->pageLimitWarning->setVisible(content.pageLimitWarning);
}

// All eleven keys change together, including those hidden on paper.
void FrontPanel::setPageKeysEnabled(bool enabled)
{
    for (QPushButton *button : d->pageButtons)
        button->setEnabled(enabled);
}

void FrontPanel::setFadersLocked(bool visible)
{
    d->fadersLockedWarning->setVisible(visible);
}

void FrontPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void FrontPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme switch changes the accent colour; a font change the captions.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange) {
        // Dropping the cached body makes the next paint redraw it with the new palette, font or
        // style.
        d->body = QPixmap();
        update();
    }
}

void FrontPanel::layoutChildren()
{
    // Every rectangle and caption size below is derived from this size, so the whole panel scales
    // with the widget.
    const QSizeF area(size());
    const int labelPixels = PanelGeometry::fontPixelSize(area, 11.5);
    for (int n = 0; n < ControlTable::ControlCount; ++n) {
        d->controls[n]->setGeometry(PanelGeometry::controlRect(area, n).toRect());
        setPixelFont(d->labels[n], labelPixels);
        d->labels[n]->setGeometry(PanelGeometry::labelRect(area, n).toRect());
    }

    const int buttonPixels = PanelGeometry::fontPixelSize(area, 12);
    for (std::size_t i = 0; i < PageButtons.size(); ++i) {
        setPixelFont(d->pageButtons[i], buttonPixels);
        d->pageButtons[i]->setGeometry(
            PanelGeometry::pageItemRect(area, PageButtons[i].item).toRect());
    }

    // Sets a caption's pixel font for this size, then places it in its page bar slot.
    const auto place = [&](QLabel *label, PageItem item, qreal designPixels, bool bold) {
        setPixelFont(label, PanelGeometry::fontPixelSize(area, designPixels), bold);
        label->setGeometry(PanelGeometry::pageItemRect(area, item).toRect());
    };
    place(d->pageText, PageItem::PageText, 21, true);
    place(d->totalPages, PageItem::TotalPages, 14, false);
    place(d->pageLimitWarning, PageItem::PageLimitWarning, 11.5, true);
    place(d->fadersLockedWarning, PageItem::FadersLockedWarning, 11.5, true);

    // The cached body was drawn for the old size, so it is dropped and redrawn on the next paint.
    d->body = QPixmap();
    update();
}

void FrontPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const PanelColours colours = PanelColours::forWidget(this);
    // On paper the panel is drawn straight onto the page, in lines and text
    // that print sharp at any size.
    if (colours.paper) {
        PanelBody::paint(painter, QSizeF(size()), colours, font());
        return;
    }
    // The cache is kept in device pixels. For example, 1000×460 at ratio 2 gives a 2000×920
    // pixmap, rebuilt when it is missing or when the size or ratio changes, such as on moving to
    // another screen.
    const qreal ratio = devicePixelRatioF();
    const QSize devicePixels = (QSizeF(size()) * ratio).toSize();
    if (d->body.isNull() || d->body.size() != devicePixels ||
        !qFuzzyCompare(d->body.devicePixelRatio(), ratio)) {
        d->body = QPixmap(devicePixels);
        d->body.setDevicePixelRatio(ratio);
        // A new QPixmap's contents are undefined, so it is filled with the window colour first.
        // Anything PanelBody leaves unpainted then shows the background.
        d->body.fill(palette().color(QPalette::Window));
        QPainter bodyPainter(&d->body);
        PanelBody::paint(bodyPainter, QSizeF(size()), colours, font());
    }
    // With the device pixel ratio set on the pixmap, drawing it at 0,0 covers exactly the widget's
    // logical size.
    painter.drawPixmap(0, 0, d->body);
}
