#pragma once

#include <QObject>

// The page the panel shows: view state, kept apart from the mapping itself.
class PageView : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    int currentPage() const { return m_page; }
    // Shows `page` now.
    void showPage(int page)
    {
        m_page = page;
        emit pageShown(page);
    }
    // Makes `page` the one to show when the mapping next changes, so an edit
    // and the page it lands on reach the panel as one refresh.
    void setPageForNextChange(int page) { m_page = page; }

signals:
    void pageShown(int page);

private:
    int m_page = 0;
};
