#include "app/ViewController.h"

#include "app/EditorSession.h"
#include "panel/MessageBoxAlert.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QLabel *namedLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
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
} // namespace

ViewController::ViewController(QWidget *parent) : ViewController(QDir::homePath(), nullptr, parent)
{
}

ViewController::ViewController(const QString &home, AlertSink *alerts, QWidget *parent)
    : QWidget(parent)
{
    if (!alerts) {
        m_ownAlerts = std::make_unique<MessageBoxAlert>(this);
        alerts = m_ownAlerts.get();
    }
    m_alerts = alerts;
    m_session = new EditorSession(home, *m_alerts, this);
    buildWindow();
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
    layout->addWidget(m_subTitle);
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
    m_panelHost = new QWidget(rows);
    rows->addWidget(m_panelHost);
    rows->setStretchFactor(0, 2);
    rows->setStretchFactor(1, 3);
    layout->addWidget(rows, 1);

    m_helper = namedLabel("labelHelperDisplay", this);
    layout->addWidget(m_helper);

    setTabOrder(m_pluginSearch, m_pluginTable);
    setTabOrder(m_pluginTable, m_scanButton);
    setTabOrder(m_scanButton, m_parameterSearch);
    setTabOrder(m_parameterSearch, m_parameterTable);
    resize(1200, 860);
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
    layout->addWidget(m_parameterSearch);
    layout->addWidget(m_parameterTable, 1);
}

void ViewController::connectSession()
{
    connect(m_pluginSearch, &QLineEdit::textChanged, &m_session->catalogueView(),
            &QSortFilterProxyModel::setFilterFixedString);
    connect(m_parameterSearch, &QLineEdit::textChanged, &m_session->parameterView(),
            &QSortFilterProxyModel::setFilterFixedString);
    connect(m_scanButton, &QPushButton::clicked, this, &ViewController::btnRunCheck);
    connect(&m_session->catalogueSelection(), &QItemSelectionModel::selectionChanged, m_session,
            &EditorSession::tablePluginSelected);
    connect(m_session, &EditorSession::textsChanged, this, &ViewController::showTexts);
    connect(m_session, &EditorSession::panelChanged, this, &ViewController::showPanel);
}

void ViewController::showTexts()
{
    const EditorTexts &texts = m_session->texts();
    m_title->setText(texts.screenTitle);
    m_location->setText(texts.plistLocation);
    m_helper->setText(texts.helper);
    if (!texts.subTitle.isEmpty())
        m_subTitle->setText(texts.subTitle);
}

void ViewController::showPanel()
{
}
