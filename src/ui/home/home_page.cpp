/*
 * Builds a page that lists the titles in the global data manager's current list, one row each. The
 * constructor wires the parts together: a content change runs reloadList(), and a theme change
 * runs updateThemeButton(). The page keeps no copy of the songs beyond the titles in its model, so
 * each reload reads the list afresh.
 */
#include "ui/home/home_page.h"

#include "core/state/global_data_manager.h"
#include "core/state/theme_provider.h"
#include "ui/shell/list_row_delegate.h"
#include "ui/shell/title_bar.h"

#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrine {

// The page holds references to the globals and the theme, so both must outlive it.
HomePage::HomePage(GlobalDataManager& globals, ThemeProvider& theme, ThemeApplier& applier, QWidget* parent)
    : QWidget(parent),
      m_globals(globals),
      m_theme(theme),
      m_banner(new QLabel(this)),
      m_emptyHint(new QLabel(this)),
      m_list(new QListView(this)),
      m_model(new QStandardItemModel(this))
{
    auto* titleBar = new TitleBar(QStringLiteral("Tavrine"), applier, this);
    m_themeButton = titleBar->addAction(QString(), QStringLiteral("Switch between the light and the dark theme"));
    connect(m_themeButton, &QToolButton::clicked, this, [this] { m_theme.toggleTheme(!m_theme.isDark()); });
    connect(&m_theme, &ThemeProvider::themeChanged, this, &HomePage::updateThemeButton);
    // The button was made with no text and the signal reports only later changes, so the first
    // label is set here, once m_themeButton is assigned.
    updateThemeButton();

    m_banner->setObjectName(QStringLiteral("banner"));
    m_banner->setWordWrap(true);
    m_banner->setAutoFillBackground(true);
    m_banner->hide();

    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setText(QStringLiteral("No songs yet.\nChoose a content source with your song files to fill the library."));

    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new ListRowDelegate(m_list));
    m_list->setMouseTracking(true);
    QFont listFont = m_list->font();
    // Scales whatever size the list starts with: 10 points become 13.
    listFont.setPointSizeF(listFont.pointSizeF() * 1.3);
    m_list->setFont(listFont);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(m_banner);
    layout->addWidget(m_list, 1);
    // List and hint have the same stretch, but reloadList() shows just one of them, and a hidden
    // widget takes no room, so that one fills the page.
    layout->addWidget(m_emptyHint, 1);

    connect(&m_globals, &GlobalDataManager::contentChanged, this, &HomePage::reloadList);
    reloadList();
}

void HomePage::updateThemeButton()
{
    // The label names the theme a click leads to, not the current one.
    m_themeButton->setText(m_theme.isDark() ? QStringLiteral("Light Mode") : QStringLiteral("Dark Mode"));
}

void HomePage::showProblems(const QStringList& problems)
{
    m_banner->setText(problems.join(QLatin1Char('\n')));
    // An empty list of problems hides the banner again.
    m_banner->setVisible(!problems.isEmpty());
    QPalette palette = m_banner->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::BrightText));
    m_banner->setPalette(palette);
}

void HomePage::reloadList()
{
    m_model->clear();
    for (const SetlistItem& item : std::as_const(m_globals.currentList.items))
        m_model->appendRow(new QStandardItem(item.title));
    const bool empty = m_model->rowCount() == 0;
    m_list->setVisible(!empty);
    m_emptyHint->setVisible(empty);
}

} // namespace tavrine
