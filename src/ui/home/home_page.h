#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QStandardItemModel;
class QToolButton;

namespace tavrine {

class GlobalDataManager;
class ThemeApplier;
class ThemeProvider;

// The first screen: the titles of the current list under the "Tavrine" title bar, with a
// banner for anything start-up could not read.
class HomePage : public QWidget {
    Q_OBJECT
public:
    HomePage(GlobalDataManager& globals, ThemeProvider& theme, ThemeApplier& applier, QWidget* parent = nullptr);

    void showProblems(const QStringList& problems);
    void reloadList();

private:
    void updateThemeButton();

    GlobalDataManager& m_globals;
    ThemeProvider& m_theme;
    QLabel* m_banner;
    QLabel* m_emptyHint;
    QListView* m_list;
    QStandardItemModel* m_model;
    QToolButton* m_themeButton;
};

} // namespace tavrine
