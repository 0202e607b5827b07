#include "ui/ViewController.h"

#include "cloud/CloudClient.h"
#include "cloud/CloudRequests.h"
#include "cloud/KeychainCredentialStore.h"
#include "cloud/StoredCredentials.h"
#include "editor/CloudActions.h"
#include "editor/DraftKeeper.h"
#include "editor/EditorSession.h"
#include "editor/QuitDecision.h"
#include "store/SavedDataStore.h"
#include "ui/CloudBar.h"
#include "ui/CloudWindows.h"
#include "ui/DesktopFileOpener.h"
#include "ui/FrontPanel.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/PanelDragDrop.h"
#include "ui/WindowActions.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLabel *namedLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText); // names and paths are shown as written
    return label;
}

void setUpTable(QTableView *table)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setTabKeyNavigation(false); // Tab leaves the table; arrows move in it
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Rows stay in their own order until the user asks for a sort.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
}
// A column wide enough for `sample` (and its header) without measuring rows.
int columnWidthFor(const QTableView *table, int column, const QString &sample)
{
    const int padding =
        2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 16;
    return std::max(table->fontMetrics().horizontalAdvance(sample) + padding,
                    table->horizontalHeader()->sectionSizeHint(column));
}
} // namespace

// The adapters, when the window makes its own session.
struct ViewController::Owned
{
    std::unique_ptr<MessageBoxPrompts> prompts;
    std::unique_ptr<DesktopFileOpener> opener;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<KeychainCredentialStore> pins;
    std::unique_ptr<StoredCredentials> credentials;
    std::unique_ptr<CloudClient> client;
    std::unique_ptr<SavedDataStore> store;
    std::unique_ptr<QuitDecision> quit;
};

ViewController::ViewController(QWidget *parent) : ViewController(Setup(), parent) {}

ViewController::ViewController(const QString &home, UserPrompts *prompts, FileOpener *opener,
                               QWidget *parent)
    : ViewController(Setup{home, prompts, opener, nullptr, nullptr, QString(), QString()}, parent)
{
}

ViewController::ViewController(const Setup &setup, QWidget *parent)
    : QWidget(parent), m_owned(std::make_unique<Owned>())
{
    UserPrompts *prompts = setup.prompts;
    if (!prompts) {
        m_owned->prompts = std::make_unique<MessageBoxPrompts>(this);
        prompts = m_owned->prompts.get();
    }
    FileOpener *opener = setup.opener;
    if (!opener) {
        m_owned->opener = std::make_unique<DesktopFileOpener>();
        opener = m_owned->opener.get();
    }
    QSettings *settings = setup.settings;
    if (!settings) {
        m_owned->settings = std::make_unique<QSettings>();
        settings = m_owned->settings.get();
    }
    CredentialStore *pins = setup.pins;
    if (!pins) {
        m_owned->pins = std::make_unique<KeychainCredentialStore>();
        pins = m_owned->pins.get();
    }
    m_owned->credentials = std::make_unique<StoredCredentials>(*settings, *pins);
    m_owned->client = std::make_unique<CloudClient>(
        setup.cloudBaseUrl.isEmpty() ? CloudRequests::configuredBaseUrl(*settings)
                                     : setup.cloudBaseUrl);
    const QString home = setup.home.isEmpty() ? QDir::homePath() : setup.home;
    // Children, so the session's and the cloud's named models are found under the window.
    m_session = new EditorSession(home, *prompts, *opener, AtomicWriter::standard(), this);
    m_session->startScanAhead(); // walks the folders while the window is built
    m_cloud = new CloudActions(*m_owned->client, *m_owned->credentials, *m_session, *prompts, this);
    m_owned->store = std::make_unique<SavedDataStore>(
        setup.dataFolder.isEmpty() ? SavedDataStore::standardDataFolder() : setup.dataFolder);
    // The keeper goes with the session it watches.
    auto *drafts = new DraftKeeper(*m_session, *m_owned->store, *prompts, m_session);
    m_owned->quit = std::make_unique<QuitDecision>(*m_session, *drafts, *m_owned->store, *prompts);
    m_quit = m_owned->quit.get();
    build();
}

ViewController::ViewController(EditorSession &session, CloudActions &cloud, QWidget *parent)
    : QWidget(parent), m_session(&session), m_cloud(&cloud)
{
    build();
}

void ViewController::build()
{
    buildWindow();
    connectSession();
    viewDidLoad();
}

ViewController::~ViewController()
{
    // The filter looks at both tables; the plug-in table goes first, and the
    // parameter table's viewport still sends events while it is taken apart.
    m_pluginTable->viewport()->removeEventFilter(this);
    m_parameterTable->viewport()->removeEventFilter(this);
    // The widgets go before the session and cloud whose models they show, and
    // those of the window's own before the adapters they use.
    const auto children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    if (m_owned) {
        delete m_cloud;
        delete m_session;
    }
}

void ViewController::viewDidLoad()
{
    m_session->scanPlugins();
    // The check answers later anyway; it is asked from the event loop, so the
    // window is built and shown without waiting for the network and the
    // keychain to be set up.
    QTimer::singleShot(0, m_cloud, &CloudActions::checkStoredCredentials);
}

void ViewController::buildWindow()
{
    setObjectName(QStringLiteral("ViewController"));
    setWindowTitle(QStringLiteral("Corvessa Mapper[*]")); // [*]: unsaved edits, when on its own
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    m_subTitle = namedLabel("mainTitle_Sub", this);
    m_subTitle->setText(tr("Logic Pro Plug-in Mapper"));
    QFont subFont = m_subTitle->font();
    subFont.setPointSizeF(subFont.pointSizeF() * 1.5);
    subFont.setBold(true);
    m_subTitle->setFont(subFont);
    m_title = namedLabel("labVCScreen_Title", this);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    m_title->setFont(titleFont);
    m_location = namedLabel("labPluginPlistLocation", this);
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_location->setForegroundRole(QPalette::PlaceholderText);
    auto *help = new QPushButton(tr("Help"), this);
    help->setObjectName(QStringLiteral("vxHelpMe"));
    help->setToolTip(tr("Brief instructions on use (F1)"));
    connect(help, &QPushButton::clicked, this, [this] { m_session->edits().showInstructions(); });
    m_cloudBar = new CloudBar(*m_cloud, this, this);
    header->addWidget(m_subTitle, 1);
    header->addWidget(m_cloudBar);
    header->addWidget(help);
    layout->addLayout(header);
    layout->addWidget(m_title);
    layout->addWidget(m_location);

    auto *columns = new QSplitter(Qt::Horizontal, this);
    auto *pluginColumn = new QWidget(columns);
    auto *parameterColumn = new QWidget(columns);
    buildPluginColumn(pluginColumn);
    buildParameterColumn(parameterColumn);
    columns->addWidget(pluginColumn);
    columns->addWidget(parameterColumn);
    columns->setStretchFactor(0, 1);
    columns->setStretchFactor(1, 1);

    auto *rows = new QSplitter(Qt::Vertical, this);
    rows->addWidget(columns);
    m_panel = new FrontPanel(rows);
    m_panel->setObjectName(QStringLiteral("frontPanel"));
    new PanelDragDrop(*m_panel, *m_session); // a child of the panel
    rows->addWidget(m_panel);
    rows->setStretchFactor(0, 1);
    rows->setStretchFactor(1, 1);
    rows->setChildrenCollapsible(false);
    layout->addWidget(rows, 1);

    m_helper = namedLabel("labelHelperDisplay", this);
    layout->addWidget(m_helper);

    setTabOrder(m_pluginSearch, m_pluginTable);
    setTabOrder(m_pluginTable, m_scanButton);
    setTabOrder(m_scanButton, m_parameterSearch);
    setTabOrder(m_parameterSearch, m_parameterTable);

    // Menus and keyboard shortcuts; they work without a menu bar too.
    m_actions = new WindowActions(*m_session, this);
    resize(1280, 900);
}

void ViewController::buildPluginColumn(QWidget *column)
{
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pluginSearch = new QLineEdit(column);
    m_pluginSearch->setObjectName(QStringLiteral("pluginSearchField"));
    m_pluginSearch->setPlaceholderText(tr("Search plug-ins"));
    m_pluginSearch->setClearButtonEnabled(true);
    m_pluginTable = new QTableView(column);
    m_pluginTable->setObjectName(QStringLiteral("pluginTableView"));
    setUpTable(m_pluginTable);
    m_pluginTable->setModel(&m_session->catalogueView());
    m_pluginTable->setSelectionModel(&m_session->catalogueSelection());
    // Listed by plug-in name, numbers by their value; a header click sorts as the user asks.
    m_pluginTable->sortByColumn(CatalogueModel::PluginColumn, Qt::AscendingOrder);
    m_pluginTable->horizontalHeader()->setStretchLastSection(false);
    // Sizing a column to its contents measures every row, which with thousands
    // of plug-ins is most of the start-up: the narrow columns get a width
    // fitting their usual texts instead, and the user can widen them.
    QHeaderView *pluginHeader = m_pluginTable->horizontalHeader();
    pluginHeader->setSectionResizeMode(0, QHeaderView::Stretch);
    pluginHeader->setSectionResizeMode(1, QHeaderView::Interactive);
    pluginHeader->setSectionResizeMode(2, QHeaderView::Interactive);
    pluginHeader->resizeSection(1,
                                columnWidthFor(m_pluginTable, 1, QStringLiteral("Logic Built-In")));
    pluginHeader->resizeSection(2, columnWidthFor(m_pluginTable, 2, QStringLiteral("Editable")));
    m_scanButton = new QPushButton(tr("Scan for plugins"), column);
    m_scanButton->setObjectName(QStringLiteral("btnRunCheck"));
    layout->addWidget(m_pluginSearch);
    layout->addWidget(m_pluginTable, 1);
    layout->addWidget(m_scanButton);
}

void ViewController::buildParameterColumn(QWidget *column)
{
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    m_parameterSearch = new QLineEdit(column);
    m_parameterSearch->setObjectName(QStringLiteral("parameterSearchField"));
    m_parameterSearch->setPlaceholderText(tr("Search parameters"));
    m_parameterSearch->setClearButtonEnabled(true);
    m_parameterTable = new QTableView(column);
    m_parameterTable->setObjectName(QStringLiteral("tablePlistOfSelectedPlugin"));
    setUpTable(m_parameterTable);
    m_parameterTable->setModel(&m_session->parameterView());
    m_parameterTable->setSelectionModel(&m_session->parameterSelection());
    // Rows go onto the panel by drag and drop too, several at once.
    m_parameterTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_parameterTable->setDragEnabled(true);
    m_parameterTable->setDragDropMode(QAbstractItemView::DragOnly);
    m_parameterTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_parameterTable->horizontalHeader()->resizeSection(
        0, columnWidthFor(m_parameterTable, 0, QStringLiteral("00000")));
    layout->addWidget(m_parameterSearch);
    layout->addWidget(m_parameterTable, 1);

    // One row under the parameters: the mode, then what can be done with the mapping.
    auto *row = new QHBoxLayout;
    auto *modeBox = new QGroupBox(column);
    modeBox->setObjectName(QStringLiteral("vxPluginMode"));
    modeBox->setFlat(true);
    auto *modeLayout = new QHBoxLayout(modeBox);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->addWidget(new QLabel(tr("Mode:"), modeBox));
    m_modeGroup = new QButtonGroup(modeBox);
    // The buttons carry the mode they stand for: 1 instrument, 0 insert/effect.
    const std::pair<const char *, int> modes[] = {{"Instrument", 1}, {"Insert/Effect", 0}};
    for (const auto &[text, tag] : modes) {
        auto *button = new QRadioButton(tr(text), modeBox);
        button->setObjectName(QStringLiteral("vxPluginMode_%1").arg(tag));
        m_modeGroup->addButton(button, tag);
        modeLayout->addWidget(button);
    }
    row->addWidget(modeBox);
    row->addStretch(1);
    row->addWidget(buildActionBar(column));
    layout->addLayout(row);
}

QWidget *ViewController::buildActionBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    struct Action
    {
        QPushButton **button;
        const char *name;
        const char *text;
        const char *tip;
        QAction *WindowActions::*action;
    };
    const Action actions[] = {
        {&m_saveButton, "vxExportToPlist", "Save Mapping",
         "Write this mapping into the plug-in's file, keeping backups (Ctrl+S)",
         &WindowActions::save},
        {&m_recallPreviousButton, "vxRecallPreviousMapping", "Recall Previous",
         "Put back the file as it was before the latest save", &WindowActions::recallPrevious},
        {&m_recallOriginalButton, "vxRecallOriginalMapping", "Recall Original",
         "Put back the file as it was before the first save", &WindowActions::recallOriginal},
        {&m_chartButton, "vxCreateChart", "Create Chart",
         "Write the mapping as an HTML chart and open it", &WindowActions::createChart},
    };
    for (const Action &action : actions) {
        auto *button = new QPushButton(tr(action.text), bar);
        button->setObjectName(QLatin1String(action.name));
        button->setToolTip(tr(action.tip));
        // The button runs the window action of the same command.
        const auto member = action.action;
        connect(button, &QPushButton::clicked, this,
                [this, member] { ((*m_actions).*member)->trigger(); });
        button->setEnabled(false); // until a plug-in is loaded
        *action.button = button;
        layout->addWidget(button);
    }
    return bar;
}

void ViewController::connectSession()
{
    connect(m_pluginSearch, &QLineEdit::textChanged, &m_session->catalogueView(),
            &QSortFilterProxyModel::setFilterFixedString);
    connect(m_parameterSearch, &QLineEdit::textChanged, m_session,
            &EditorSession::filterParameters);
    connect(m_session, &EditorSession::unsavedEditsChanged, this,
            [this](bool unsaved) { window()->setWindowModified(unsaved); });
    connect(m_scanButton, &QPushButton::clicked, m_session, &EditorSession::scanPlugins);
    // Moving the selection (mouse or arrow keys) loads the plug-in; clicking the
    // row that is already selected loads it again from disk, as picking it does.
    connect(&m_session->catalogueSelection(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_pickedBySelection = true;
        m_session->pickSelectedPlugin();
    });
    m_pluginTable->viewport()->installEventFilter(this);
    m_parameterTable->viewport()->installEventFilter(this);
    connect(m_pluginTable, &QTableView::clicked, this, [this] {
        if (!m_pickedBySelection)
            m_session->pickSelectedPlugin();
        m_pickedBySelection = false;
    });
    connect(m_session, &EditorSession::textsChanged, this, &ViewController::showTexts);
    connect(m_session, &EditorSession::panelChanged, this, &ViewController::showPanel);
    connect(m_session, &EditorSession::actionStateChanged, this,
            &ViewController::updateEnabledStates);
    connect(m_session, &EditorSession::auxiliaryWindowsCloseRequested, this,
            [this] { m_cloudBar->windows().closeAll(); });
    connect(m_modeGroup, &QButtonGroup::idClicked, m_session,
            [this](int tag) { m_session->switchMode(static_cast<PluginMode>(tag == 0 ? 0 : 1)); });
    connect(m_panel, &FrontPanel::controlClicked, m_session, &EditorSession::clickControl);
    connect(m_panel, &FrontPanel::pageActionTriggered, this,
            [this](const QString &action) { m_session->edits().trigger(action); });
}

void ViewController::closeEvent(QCloseEvent *event)
{
    // Closing quits: an unsaved mapping is only given up when the user says so.
    if (!(m_quit ? m_quit->mayQuit() : m_session->mayClose())) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool ViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A press on the plug-in table starts a new pick; whether it moved the
    // selection is known by the time the click ends.
    if (watched == m_pluginTable->viewport() && event->type() == QEvent::MouseButtonPress)
        m_pickedBySelection = false;
    // A press below the last parameter row would select nothing, and the
    // panel's controls would then have nothing to assign: keep the row.
    if (watched == m_parameterTable->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (!m_parameterTable->indexAt(press->position().toPoint()).isValid())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ViewController::showTexts()
{
    const EditorTexts &texts = m_session->texts();
    m_title->setText(texts.screenTitle);
    m_location->setText(texts.plistLocation);
    m_helper->setText(texts.helper);
    if (!texts.subTitle.isEmpty())
        m_subTitle->setText(texts.subTitle);
    if (QAbstractButton *checked = m_modeGroup->button(texts.modeTag)) {
        checked->setChecked(true);
    } else if (QAbstractButton *current = m_modeGroup->checkedButton()) {
        m_modeGroup->setExclusive(false);
        current->setChecked(false);
        m_modeGroup->setExclusive(true);
    }
    m_panel->setFadersLocked(texts.fadersLockedVisible);
    updateEnabledStates();
}

void ViewController::updateEnabledStates()
{
    m_saveButton->setEnabled(m_actions->save->isEnabled());
    m_recallPreviousButton->setEnabled(m_actions->recallPrevious->isEnabled());
    m_recallOriginalButton->setEnabled(m_actions->recallOriginal->isEnabled());
    m_chartButton->setEnabled(m_actions->createChart->isEnabled());
    // The mode and the page keys mean nothing until a plug-in is laid out.
    const bool laidOut = m_session->hasLayout();
    for (QAbstractButton *button : m_modeGroup->buttons())
        button->setEnabled(laidOut);
    m_panel->setPageKeysEnabled(laidOut);
}

void ViewController::showPanel()
{
    m_panel->setContent(m_session->panel(), m_session->document().mode());
}
