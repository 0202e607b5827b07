#include "ui/FrontPanel.h"

#include "model/ControllerLayout.h"
#include "editor/PlainText.h"
#include "ui/ControlTable.h"
#include "ui/ElidedLabel.h"
#include "ui/PanelColours.h"
#include "ui/PanelControlButton.h"
#include "ui/PanelGeometry.h"
#include "ui/PanelPageButton.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

using PanelGeometry::Caption;
using PanelGeometry::PageItem;
using PanelGeometry::Section;

namespace {

const QString EmptyLabel = QStringLiteral("-");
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

const QString PageLimitText =
    QStringLiteral("Over 25 pages: more than the Corvessa is made to page through");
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

struct PanelCaption
{
    Caption caption;
    const char *text;
    Qt::Alignment alignment;
};

constexpr std::array<PanelCaption, 7> Captions{{
    {Caption::Encoders, "Encoders", Qt::AlignCenter},
    {Caption::Buttons, "Buttons", Qt::AlignCenter},
    {Caption::Pan, "Pan", Qt::AlignCenter},
    {Caption::Leds, "LED", Qt::AlignCenter},
    {Caption::Faders, "Faders", Qt::AlignCenter},
    {Caption::Master, "Master", Qt::AlignCenter},
    {Caption::MovePage, "Move page:", Qt::AlignRight | Qt::AlignVCenter},
}};

// A control carries a parameter when its slot exists and holds one.
bool carriesParameter(const PanelContent &content, int n)
{
    const QString &text = content.labelText[n];
    return content.slot[n] >= 0 && !text.isEmpty() && text != EmptyLabel;
}

QString controlToolTip(const QString &name, const PanelContent &content, int n, bool unavailable)
{
    if (unavailable)
        return QStringLiteral("%1 \u2014 unavailable in Insert/Effect mode").arg(name);
    if (content.slot[n] < 0)
        return QStringLiteral("%1 \u2014 no slot on this page").arg(name);
    return QStringLiteral("%1 \u2014 slot %2: %3")
        .arg(name)
        .arg(content.slot[n])
        .arg(content.labelText[n]);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void setPixelFont(QWidget *widget, int pixels, bool bold = false)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    widget->setFont(font);
}

QFont captionFont(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::PercentageSpacing, 112);
    return font;
}

// Brushed-metal grain: one faint light or dark stroke per pixel row, the
// same on every redraw. Written pixel by pixel: drawing the strokes as lines
// cost more than the rest of the panel together.
QImage brushedGrain(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QRandomGenerator grain(0x5eed);
    const int width = size.width();
    for (int y = 0; y < size.height(); ++y) {
        const int shade = grain.bounded(2) ? 255 : 0;
        const int alpha = grain.bounded(4, 13);
        const int x0 = std::clamp(qRound(grain.bounded(width * 0.3)), 0, width);
        const int x1 = std::clamp(width - qRound(grain.bounded(width * 0.3)), x0, width);
        const QRgb pixel = qPremultiply(qRgba(shade, shade, shade, alpha));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(line + x0, line + x1, pixel);
    }
    return image;
}

} // namespace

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

    void paintBody(QPainter &painter, const QSizeF &size, const PanelColours &c,
                   const QFont &base) const;
};

FrontPanel::FrontPanel(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    const PanelColours colours = PanelColours::forWidget(this);

    for (const PanelControl &control : ControlTable::controls()) {
        auto *button = new PanelControlButton(control, this);
        const int number = control.controlNumber;
        connect(button, &QAbstractButton::clicked, this,
                [this, number] { emit controlClicked(number); });
        d->controls[number] = button;
        // The encoder, button and LED-button widgets also answer to their
        // outlet names (vxRotaryBtn1, vx_ctrl_Btn1, vx_ctrl_LED1) for code
        // that looks them up that way; the button itself keeps its handler name.
        if (const char *outlet = outletFormat(control.kind)) {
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
        auto *button =
            new PanelPageButton(QString::fromUtf8(key.text), key.glyph, key.role, this);
        const QString action = QString::fromLatin1(key.action);
        button->setObjectName(action);
        button->setToolTip(QString::fromUtf8(key.toolTip));
        button->setAccessibleName(QString::fromUtf8(key.accessibleName));
        connect(button, &QPushButton::clicked, this,
                [this, action] { emit pageActionTriggered(action); });
        d->pageButtons[i] = button;
    }

    d->pageText = new QLabel(this);
    d->pageText->setObjectName(QStringLiteral("lab_PageCurrentlyDisplayed"));
    d->pageText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(d->pageText, colours.displayText);

    d->totalPages = new QLabel(this);
    d->totalPages->setObjectName(QStringLiteral("labTotalPagesIndicator"));
    d->totalPages->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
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
    d->fadersLockedWarning->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 34);"
                       " border: 1px solid %1; border-radius: 4px; }")
            .arg(colours.warning.name())
            .arg(colours.warning.red())
            .arg(colours.warning.green())
            .arg(colours.warning.blue()));
    d->fadersLockedWarning->hide();

    setContent(PanelContent(), PluginMode::Instrument);
    d->pageText->clear();
    d->totalPages->clear();
    setMinimumSize(minimumSizeHint());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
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
        button->setLit(!unavailable && carriesParameter(content, n));
        const QString tip = controlToolTip(button->accessibleName(), content, n, unavailable);
        button->setToolTip(plainToolTip(tip));
        button->setAccessibleDescription(tip);

        ElidedLabel *label = d->labels[n];
        label->setFullText(content.labelText[n]);
        setTextColour(label, unavailable ? colours.dimmedText : colours.labelText);
    }
    d->pageText->setText(content.pageText);
    d->totalPages->setText(content.totalPagesText);
    d->pageLimitWarning->setVisible(content.pageLimitWarning);
}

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
        d->body = QPixmap();
        update();
    }
}

void FrontPanel::layoutChildren()
{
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

    const auto place = [&](QLabel *label, PageItem item, qreal designPixels, bool bold) {
        setPixelFont(label, PanelGeometry::fontPixelSize(area, designPixels), bold);
        label->setGeometry(PanelGeometry::pageItemRect(area, item).toRect());
    };
    place(d->pageText, PageItem::PageText, 21, true);
    place(d->totalPages, PageItem::TotalPages, 14, false);
    place(d->pageLimitWarning, PageItem::PageLimitWarning, 11.5, true);
    place(d->fadersLockedWarning, PageItem::FadersLockedWarning, 11.5, true);

    d->body = QPixmap();
    update();
}

void FrontPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QSize devicePixels = (QSizeF(size()) * ratio).toSize();
    if (d->body.isNull() || d->body.size() != devicePixels ||
        !qFuzzyCompare(d->body.devicePixelRatio(), ratio)) {
        d->body = QPixmap(devicePixels);
        d->body.setDevicePixelRatio(ratio);
        d->body.fill(palette().color(QPalette::Window));
        QPainter bodyPainter(&d->body);
        d->paintBody(bodyPainter, QSizeF(size()), PanelColours::forWidget(this), font());
    }
    painter.drawPixmap(0, 0, d->body);
}

void FrontPanel::Private::paintBody(QPainter &p, const QSizeF &size, const PanelColours &c,
                                    const QFont &base) const
{
    using namespace PanelGeometry;
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = scale(size);
    if (s <= 0)
        return;

    // The body: a charcoal slab with rounded corners, a soft shadow under it,
    // brushed grain and a bevelled edge.
    const QRectF body = sectionRect(size, Section::Body);
    const qreal corner = 14 * s;
    // Each shadow layer only shows outside the body, so only that ring is
    // filled: six fills of the whole panel were most of its first paint.
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, corner, corner);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 14));
    for (int i = 6; i >= 1; --i) {
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRoundedRect(body.adjusted(-i * 0.5, -i * 0.3, i * 0.5, i * 0.9), corner + i,
                            corner + i);
        ring.addPath(bodyPath);
        p.drawPath(ring);
    }
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0.0, c.bodyTop);
    metal.setColorAt(1.0, c.bodyBottom);
    p.fillPath(bodyPath, metal);

    p.save();
    p.setClipPath(bodyPath);
    p.drawImage(body.topLeft(), brushedGrain(body.size().toSize()));
    p.restore();

    QLinearGradient bevel(body.topLeft(), body.bottomLeft());
    bevel.setColorAt(0.0, QColor(255, 255, 255, 70));
    bevel.setColorAt(0.5, QColor(255, 255, 255, 10));
    bevel.setColorAt(1.0, QColor(0, 0, 0, 160));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(bevel), std::max<qreal>(1.0, 2.0 * s)));
    p.drawPath(bodyPath);

    // Sunken plates the controls are mounted on.
    const auto recess = [&](const QRectF &r, qreal radius) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.recess);
        p.drawRoundedRect(r, radius, radius);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 170), 1.0));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.setPen(QPen(c.bevelLight, 1.0));
        p.drawLine(QPointF(r.left() + radius, r.bottom() + 0.5),
                   QPointF(r.right() - radius, r.bottom() + 0.5));
    };
    for (Section section : {Section::Encoders, Section::Buttons, Section::ChannelStrip,
                            Section::Master, Section::PageBar})
        recess(sectionRect(size, section), 7 * s);

    // Channel columns: a groove between strips and after the legend.
    const QRectF strip = sectionRect(size, Section::ChannelStrip);
    const QRectF encoders = sectionRect(size, Section::Encoders);
    for (int column = 0; column <= 8; ++column) {
        const qreal x = toWidget(size, QRectF(80 + 90 * column - 1, 0, 1, 1)).left();
        const QRectF lines[] = {QRectF(x, strip.top() + 6 * s, 0, strip.height() - 12 * s),
                                QRectF(x, encoders.top() + 6 * s, 0, encoders.height() - 12 * s)};
        for (const QRectF &line : lines) {
            if (column > 0 && column < 8 && line.top() < strip.top())
                continue; // the encoder row only separates the legend
            p.setPen(QPen(QColor(0, 0, 0, 150), 1.0));
            p.drawLine(line.topLeft(), line.bottomLeft());
            p.setPen(QPen(QColor(255, 255, 255, 22), 1.0));
            p.drawLine(line.topLeft() + QPointF(1, 0), line.bottomLeft() + QPointF(1, 0));
        }
    }

    // Scribble strips behind the names.
    p.setPen(QPen(QColor(255, 255, 255, 16), 1.0));
    p.setBrush(c.strip);
    for (int n = 0; n < ControlTable::ControlCount; ++n) {
        const QRectF r = labelRect(size, n).adjusted(-1, 0, 1, 0);
        p.drawRoundedRect(r, 3 * s, 3 * s);
    }

    // The page display: dark glass with a sheen along its top.
    const QRectF display = sectionRect(size, Section::Display);
    p.setPen(QPen(QColor(0, 0, 0, 200), std::max<qreal>(1.0, 1.5 * s)));
    p.setBrush(c.displayBack);
    p.drawRoundedRect(display, 6 * s, 6 * s);
    QLinearGradient sheen(display.topLeft(), display.bottomLeft());
    sheen.setColorAt(0.0, QColor(255, 255, 255, 26));
    sheen.setColorAt(0.45, QColor(255, 255, 255, 4));
    sheen.setColorAt(0.46, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(display.adjusted(2, 2, -2, -2), 5 * s, 5 * s);
    p.setPen(QPen(c.bevelLight, 1.0));
    p.drawLine(QPointF(display.left() + 6 * s, display.bottom() + 1),
               QPointF(display.right() - 6 * s, display.bottom() + 1));

    // Maker and model, with an accent stripe after the maker's name.
    const QRectF brand = sectionRect(size, Section::Brand);
    QFont maker = captionFont(base, std::max(7, qRound(10 * s)));
    maker.setLetterSpacing(QFont::PercentageSpacing, 160);
    const QString makerName = QStringLiteral("Vexlan");
    const QRectF makerRect = brand.adjusted(10 * s, 3 * s, 0, -brand.height() * 0.55);
    p.setFont(maker);
    p.setPen(c.caption);
    p.drawText(makerRect, Qt::AlignLeft | Qt::AlignBottom, makerName);
    QFont model = base;
    model.setPixelSize(std::max(10, qRound(22 * s)));
    model.setBold(true);
    model.setLetterSpacing(QFont::PercentageSpacing, 108);
    const QString modelName = QStringLiteral("CORVESSA");
    const QRectF modelRect = brand.adjusted(10 * s, brand.height() * 0.38, 0, 0);
    p.setFont(model);
    p.setPen(c.labelText);
    p.drawText(modelRect, Qt::AlignLeft | Qt::AlignTop, modelName);
    const QFontMetricsF makerMetrics(maker);
    const qreal stripeStart =
        makerRect.left() + makerMetrics.horizontalAdvance(makerName.toUpper()) + 6 * s;
    const qreal stripeEnd = modelRect.left() + QFontMetricsF(model).horizontalAdvance(modelName);
    const qreal stripeY = makerRect.bottom() - makerMetrics.height() * 0.4;
    if (stripeEnd > stripeStart) {
        p.setPen(QPen(c.accent, std::max<qreal>(1.5, 3 * s), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(stripeStart, stripeY), QPointF(stripeEnd, stripeY));
    }

    // Section captions. In a small window a caption gives up its letter
    // spacing, then a little size, rather than run off its plate.
    p.setPen(c.caption);
    for (const PanelCaption &caption : Captions) {
        const QRectF rect = captionRect(size, caption.caption);
        const QString text = QString::fromUtf8(caption.text);
        QFont font = captionFont(base, fontPixelSize(size, 10, 8));
        const auto fits = [&] {
            return QFontMetricsF(font).horizontalAdvance(text) <= rect.width() - 2;
        };
        if (!fits())
            font.setLetterSpacing(QFont::PercentageSpacing, 100);
        while (!fits() && font.pixelSize() > 6)
            font.setPixelSize(font.pixelSize() - 1);
        p.setFont(font);
        p.drawText(rect, static_cast<int>(caption.alignment), text);
    }
}
