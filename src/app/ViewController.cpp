/*
 * Builds the main window's widgets, gives the tables the session's models and selection models,
 * and routes widget signals to the session, PanelActions and FileActions. The constructor supplies
 * real alert dialogs and a file opener when none are given. It then creates the session and
 * actions, builds the widgets, connects them and runs the first scan, in that order. The session's
 * textsChanged and panelChanged signals drive showTexts and showPanel, which copy its state into
 * the widgets. The window keeps no mapping state of its own, only the flag that tells a selection
 * change from a plain click.
 */
#include "app/ViewController.h"

#include "app/DesktopFileOpener.h"
#include "app/EditorSession.h"
#include "app/FileActions.h"
#include "panel/FrontPanel.h"
#include "panel/MessageBoxAlert.h"
#include "panel/PanelActions.h"

#include <QButtonGroup>
#include <QDir>
#include <QCloseEvent>
#include <QEvent>
#include <QMessageBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Every label gets an object name so it can be found by name.
QLabel *namedLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText); // names and paths are shown as written
    return label;
}

// Shared setup for both tables: read-only, one whole row selected at a time, no row numbers, and
// the last column filling spare width.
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
    // Sorting is switched on after the indicator is set to -1, so switching it on sorts by no
    // column and keeps the model's own order.
    table->setSortingEnabled(true);
}
} // namespace

// Delegates with the real home folder and null alerts and opener, which the other constructor
// replaces with real ones.
ViewController::ViewController(QWidget *parent)
    : ViewController(QDir::homePath(), nullptr, nullptr, parent)
{
}

ViewController::ViewController(const QString &home, AlertSink *alerts, FileOpener *opener,
                               QWidget *parent)
    : QWidget(parent)
{
    // Alert sinks and openers made here are owned through the m_own pointers; ones passed in are
    // only referenced.
    if (!alerts) {
        m_ownAlerts = std::make_unique<MessageBoxAlert>(this);
        alerts = m_ownAlerts.get();
    }
    if (!opener) {
        m_ownOpener = std::make_unique<DesktopFileOpener>();
        opener = m_ownOpener.get();
    }
    m_alerts = alerts;
    // The session is a child QObject of this widget and is deleted with it. It must exist before
    // both action objects, which keep references to it.
    m_session = new EditorSession(home, *m_alerts, this);
    m_panelActions = std::make_unique<PanelActions>(*m_session);
    m_fileActions = std::make_unique<FileActions>(*m_session, *opener);
    // The widgets must exist before connectSession wires them, and the connections must exist
    // before viewDidLoad runs the first scan.
    buildWindow();
    buildCloudWindows();
    connectSession();
    viewDidLoad();
}

ViewController::~ViewController() = default;

void ViewController::viewDidLoad()
{
    btnRunCheck();
}

void ViewController::btnRunCheck()
{
    m_session->btnRunCheck();
}

void ViewController::buildWindow()
{
    setObjectName(QStringLiteral("ViewController"));
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    m_subTitle = namedLabel("mainTitle_Sub", this);
    m_subTitle->setText(tr("Logic Pro Plug-in Mapper"));
    QFont subFont = m_subTitle->font();
    // The title sizes are scaled from the default font rather than set to fixed point sizes.
    subFont.setPointSizeF(subFont.pointSizeF() * 1.5);
    subFont.setBold(true);
    m_subTitle->setFont(subFont);
    m_title = namedLabel("labVCScreen_Title", this);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    m_title->setFont(titleFont);
    m_location = namedLabel("labPluginPlistLocation", this);
    // The path can be selected with the mouse so it can be copied, and it is drawn in the dimmer
    // placeholder colour.
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_location->setForegroundRole(QPalette::PlaceholderText);
    auto *help = new QPushButton(tr("Help"), this);
    help->setObjectName(QStringLiteral("vxHelpMe"));
    help->setToolTip(tr("Brief instructions on use (F1)"));
    connect(help, &QPushButton::clicked, this, [this] { m_panelActions->vxHelpMe(); });
    header->addWidget(m_subTitle, 1);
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
    rows->addWidget(m_panel);
    rows->setStretchFactor(0, 1);
    rows->setStretchFactor(1, 1);
    // Neither the columns nor the panel can be dragged down to nothing.
    rows->setChildrenCollapsible(false);
    layout->addWidget(rows, 1);

    m_helper = namedLabel("labelHelperDisplay", this);
    layout->addWidget(m_helper);

    // Tab order can only be set once both columns have built their widgets, so this comes after
    // them.
    setTabOrder(m_pluginSearch, m_pluginTable);
    setTabOrder(m_pluginTable, m_scanButton);
    setTabOrder(m_scanButton, m_parameterSearch);
    setTabOrder(m_parameterSearch, m_parameterTable);

    // Each shortcut works wherever focus is in this window. `action` is a generic parameter, so
    // every call can pass a lambda of its own type.
    const auto shortcut = [this](const QKeySequence &keys, auto action) {
        auto *sc = new QShortcut(keys, this);
        sc->setContext(Qt::WindowShortcut);
        connect(sc, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence::HelpContents, [this] { m_panelActions->vxHelpMe(); });
    shortcut(QKeySequence::Save, [this] { m_fileActions->vxExportToPlist(); });
    // Ctrl+PageUp and Ctrl+PageDown step through the panel's pages.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp),
             [this] { m_panelActions->prevPageButtonPressed(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown),
             [this] { m_panelActions->nextPageButtonPressed(); });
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
    // Overrides the shared setup: the first column takes the spare width, and the other two are
    // sized to their contents.
    m_pluginTable->horizontalHeader()->setStretchLastSection(false);
    m_pluginTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pluginTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_pluginTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The button's click is connected in connectSession.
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
    // The first column is sized to its contents and the last one, from setUpTable, fills the rest.
    m_parameterTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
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
    // The group's ids are the mode tags. This lets idClicked hand vxPluginMode_Changed the mode
    // directly, and lets showTexts find the button from texts.modeTag.
    m_modeGroup = new QButtonGroup(modeBox);
    // The buttons carry the mode they stand for: 1 instrument, 0 insert/effect.
    const std::pair<const char *, int> modes[] = {{"Instrument", 1}, {"Insert/Effect", 0}};
    for (const auto &[text, tag] : modes) {
        auto *button = new QRadioButton(tr(text), modeBox);
        // The object name carries the tag, for example vxPluginMode_1 for the Instrument button.
        button->setObjectName(QStringLiteral("vxPluginMode_%1").arg(tag));
        m_modeGroup->addButton(button, tag);
        modeLayout->addWidget(button);
    }
    m_modeGroupBox = modeBox;
    row->addWidget(modeBox);
    row->addStretch(1);
    row->addWidget(buildActionBar(column));
    layout->addLayout(row);
}

// Builds one button per file action from a table of member-function pointers into FileActions.
QWidget *ViewController::buildActionBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    struct Action
    {
        const char *name;
        const char *text;
        const char *tip;
        void (FileActions::*run)();
    };
    const Action actions[] = {
        {"vxExportToPlist", "Save Mapping",
         "Write this mapping into the plug-in's file, keeping backups (Ctrl+S)",
         &FileActions::vxExportToPlist},
        {"vxRecallPreviousMapping", "Recall Previous",
         "Put back the file as it was before the latest save", &FileActions::vxRecallPreviousMapping},
        {"vxRecallOriginalMapping", "Recall Original",
         "Put back the file as it was before the first save", &FileActions::vxRecallOriginalMapping},
        {"vxCreateChart", "Create Chart", "Write the mapping as an HTML chart and open it",
         &FileActions::vxCreateChart},
    };
    for (const Action &action : actions) {
        auto *button = new QPushButton(tr(action.text), bar);
        button->setObjectName(QLatin1String(action.name));
        button->setToolTip(tr(action.tip));
        // The pointer is copied out so the lambda captures it by value; the table is local and is
        // gone once this function returns.
        const auto run = action.run;
        // m_fileActions already exists, since the constructor creates it before buildWindow, and
        // it is dereferenced only when a button is clicked.
        connect(button, &QPushButton::clicked, this, [this, run] { ((*m_fileActions).*run)(); });
        // showTexts enables the buttons whenever a file location is shown.
        button->setEnabled(false); // until a plug-in is loaded
        m_fileButtons.append(button);
        layout->addWidget(button);
    }
    return bar;
}

// Each window is a separate top-level window parented to this widget, so it is deleted with it;
// here it gets only an object name and a title.
void ViewController::buildCloudWindows()
{
    // The community library's windows; each closes when another plug-in is picked.
    const std::pair<const char *, const char *> windows[] = {
        {"cwinUploadWindow", "Upload Mapping"},
        {"cwinDownloadWindow", "Community Library"},
        {"cwinCloudWindow", "Cloud Account"},
    };
    // The count of 3 matches both the three entries and the size of m_cloudWindows.
    for (int i = 0; i < 3; ++i) {
        auto *window = new QWidget(this, Qt::Window);
        window->setObjectName(QLatin1String(windows[i].first));
        window->setWindowTitle(tr(windows[i].second));
        m_cloudWindows[i] = window;
    }
}

// Runs on the session's auxiliaryWindowsCloseRequested. close() only hides the windows, so they
// can be shown again later.
void ViewController::closeAuxiliaryWindows()
{
    for (QWidget *window : m_cloudWindows)
        window->close();
}

void ViewController::connectSession()
{
    // The plug-in search filters the catalogue proxy directly, matching the text as a fixed string
    // rather than a pattern in the proxy's filter column.
    connect(m_pluginSearch, &QLineEdit::textChanged, &m_session->catalogueView(),
            &QSortFilterProxyModel::setFilterFixedString);
    // The parameter search goes through the session, which also moves the selection when the
    // selected row is filtered out.
    connect(m_parameterSearch, &QLineEdit::textChanged, m_session,
            &EditorSession::filterParameters);
    // window() is the top-level window; Qt shows the modified marker only if the window title
    // contains the [*] placeholder.
    connect(m_session, &EditorSession::unsavedEditsChanged, this,
            [this](bool unsaved) { window()->setWindowModified(unsaved); });
    connect(m_scanButton, &QPushButton::clicked, this, &ViewController::btnRunCheck);
    // Moving the selection (mouse or arrow keys) loads the plug-in; clicking the
    // row that is already selected loads it again from disk, as picking it does.
    connect(&m_session->catalogueSelection(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Set so the clicked signal that follows the same press does not load the plug-in a second
        // time.
        m_pickedBySelection = true;
        m_session->tablePluginSelected();
    });
    // The viewport gets the mouse presses, and eventFilter clears the flag on each one.
    m_pluginTable->viewport()->installEventFilter(this);
    // Worked cases. A press on a new row clears the flag; selectionChanged then sets it and loads;
    // clicked sees it set and only clears it. A press on the row already selected changes no
    // selection, so the flag stays clear and clicked loads again. Arrow keys cause
    // selectionChanged without clicked, and the next press clears the flag.
    connect(m_pluginTable, &QTableView::clicked, this, [this] {
        if (!m_pickedBySelection)
            m_session->tablePluginSelected();
        m_pickedBySelection = false;
    });
    connect(m_session, &EditorSession::textsChanged, this, &ViewController::showTexts);
    connect(m_session, &EditorSession::panelChanged, this, &ViewController::showPanel);
    connect(m_session, &EditorSession::auxiliaryWindowsCloseRequested, this,
            &ViewController::closeAuxiliaryWindows);
    // idClicked fires only on user clicks, not on setChecked, so showTexts checking a button does
    // not send the mode back to the session.
    connect(m_modeGroup, &QButtonGroup::idClicked, m_session,
            &EditorSession::vxPluginMode_Changed);
    // Clicks on panel controls and page actions go straight to PanelActions.
    connect(m_panel, &FrontPanel::controlClicked, this,
            [this](int control) { m_panelActions->clickControl(control); });
    connect(m_panel, &FrontPanel::pageActionTriggered, this,
            [this](const QString &action) { m_panelActions->trigger(action); });
}

void ViewController::closeEvent(QCloseEvent *event)
{
    // Closing quits: an unsaved mapping is only given up when the user says so.
    if (m_session->hasUnsavedEdits()) {
        const auto answer = QMessageBox::question(
            this, tr("Unsaved mapping"),
            tr("The mapping of %1 has changes that have not been saved.")
                .arg(m_session->loadedPlugin() ? m_session->loadedPlugin()->plugin : QString()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        // Save is the default answer; Discard skips this block and closes without saving.
        if (answer == QMessageBox::Save) {
            m_fileActions->exportToPlist();
            if (m_session->hasUnsavedEdits()) { // the save failed and said why
                event->ignore();
                return;
            }
        }
    }
    // The base handler accepts the event, so the window closes.
    QWidget::closeEvent(event);
}

bool ViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A press on the plug-in table starts a new pick; whether it moved the
    // selection is known by the time the click ends.
    if (watched == m_pluginTable->viewport() && event->type() == QEvent::MouseButtonPress)
        m_pickedBySelection = false;
    // The base class returns false, so the press still reaches the table and can move the
    // selection.
    return QWidget::eventFilter(watched, event);
}

// Copies all the session's texts on every change. The subtitle is replaced only by a non-empty
// text, so otherwise it keeps what it last showed.
void ViewController::showTexts()
{
    const EditorTexts &texts = m_session->texts();
    m_title->setText(texts.screenTitle);
    m_location->setText(texts.plistLocation);
    m_helper->setText(texts.helper);
    if (!texts.subTitle.isEmpty())
        m_subTitle->setText(texts.subTitle);
    // A tag with no button, such as -1, unchecks the group. Exclusivity has to be switched off for
    // this, because an exclusive group will not let its checked button be unchecked.
    if (QAbstractButton *checked = m_modeGroup->button(texts.modeTag)) {
        checked->setChecked(true);
    } else if (QAbstractButton *current = m_modeGroup->checkedButton()) {
        m_modeGroup->setExclusive(false);
        current->setChecked(false);
        m_modeGroup->setExclusive(true);
    }
    m_panel->setFadersLocked(texts.fadersLockedVisible);
    // The file buttons are enabled exactly when a location is shown, the same condition
    // FileActions checks before saving or recalling.
    for (QPushButton *button : std::as_const(m_fileButtons))
        button->setEnabled(!texts.plistLocation.isEmpty());
}

void ViewController::showPanel()
{
    // The plug-in mode goes with the content, so the panel can lay itself out for that mode.
    m_panel->setContent(m_session->panel(), m_session->state().pluginMode);
}
