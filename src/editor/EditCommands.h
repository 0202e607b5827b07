#pragma once

#include "model/Mapping.h"

#include <QUndoCommand>

#include <functional>

class MappingDocument;
class PageView;

// One undo command per kind of mapping edit. Each stores only what it
// changes and brings back the page that was on show when it is undone; none
// touches the parameter table's selection.
class MappingEditCommand : public QUndoCommand
{
public:
    void undo() final;
    void redo() final;

protected:
    MappingEditCommand(MappingDocument &document, PageView &pages, const QString &text,
                       int pageAfter);
    virtual void apply() = 0;
    virtual void revert() = 0;

    MappingDocument &m_document;

private:
    PageView &m_pages;
    int m_pageBefore;
    int m_pageAfter;
};

// Puts a parameter (or the blank entry) on one slot.
class AssignParameterCommand : public MappingEditCommand
{
public:
    AssignParameterCommand(MappingDocument &document, PageView &pages, int slot,
                           const ParameterEntry &entry, const QString &controlName);

private:
    void apply() override;
    void revert() override;
    int m_slot;
    QString m_newNum, m_newName, m_oldNum, m_oldName;
};

// Puts a run of parameters on several slots at once: one step however many
// slots it fills.
class AssignRunCommand : public MappingEditCommand
{
public:
    using SlotEntries = QVector<std::pair<int, ParameterEntry>>;
    AssignRunCommand(MappingDocument &document, PageView &pages, SlotEntries entries,
                     const QString &text);

private:
    void apply() override;
    void revert() override;
    SlotEntries m_new;
    SlotEntries m_old;
};

// Exchanges what two slots hold. `text` names the edit in the user's terms
// ("Exchange Fader 1 and Fader 2"); without it the slots are named.
class ExchangeSlotsCommand : public MappingEditCommand
{
public:
    ExchangeSlotsCommand(MappingDocument &document, PageView &pages, int a, int b,
                         const QString &text = {});

private:
    void apply() override;
    void revert() override;
    int m_a, m_b;
};

// Exchanges the page on show with another page, and shows that page.
class MovePageCommand : public MappingEditCommand
{
public:
    MovePageCommand(MappingDocument &document, PageView &pages, int from, int to);

private:
    void apply() override;
    void revert() override;
    int m_from, m_to;
};

// Appends an empty page and shows it.
class AddPageCommand : public MappingEditCommand
{
public:
    AddPageCommand(MappingDocument &document, PageView &pages);

private:
    void apply() override;
    void revert() override;
};

// Deletes a page after the home page and shows the one before it.
class DeletePageCommand : public MappingEditCommand
{
public:
    DeletePageCommand(MappingDocument &document, PageView &pages, int page);

private:
    void apply() override;
    void revert() override;
    int m_page;
    QVector<ParameterEntry> m_removed;
};

// Empties the home page and drops every other page.
class ClearAllPagesCommand : public MappingEditCommand
{
public:
    ClearAllPagesCommand(MappingDocument &document, PageView &pages);

private:
    void apply() override;
    void revert() override;
    Mapping m_before;
};

// Shows another file's mapping (a download from the community library) in
// place of the loaded one, as an edit of the loaded plug-in; shows page 1.
// The parameters offered come with the mapping and go back with it.
class ReplaceMappingCommand : public MappingEditCommand
{
public:
    using OfferParameters = std::function<void(const QVector<ParameterEntry> &)>;

    ReplaceMappingCommand(MappingDocument &document, PageView &pages, Mapping replacement,
                          QVector<ParameterEntry> parametersBefore,
                          QVector<ParameterEntry> parametersAfter, OfferParameters offer,
                          const QString &text);

private:
    void apply() override;
    void revert() override;
    Mapping m_before;
    Mapping m_after;
    QVector<ParameterEntry> m_parametersBefore;
    QVector<ParameterEntry> m_parametersAfter;
    OfferParameters m_offer;
};
