#include "editor/DraftKeeper.h"

#include "editor/EditorSession.h"
#include "editor/UserPrompts.h"
#include "store/SavedDataStore.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

DraftKeeper::DraftKeeper(EditorSession &session, SavedDataStore &store, UserPrompts &prompts,
                         QObject *parent)
    : QObject(parent), m_session(session), m_store(store), m_prompts(prompts)
{
    m_writeTimer.setSingleShot(true);
    connect(&m_writeTimer, &QTimer::timeout, this, &DraftKeeper::writeNow);

    MappingDocument &document = session.document();
    const QUndoStack &stack = document.undoStack();
    // An edit, an undo or a redo changes what the draft must hold; becoming
    // clean (saved, undone back to the file, or the history dropped by a
    // load the user agreed to) drops it.
    connect(&stack, &QUndoStack::indexChanged, this, [this] {
        stage();
        scheduleWrite();
    });
    connect(&stack, &QUndoStack::cleanChanged, this, [this] {
        stage();
        scheduleWrite();
    });
    // A save rewrites the file: later edits are made on the file as saved.
    connect(&document, &MappingDocument::saved, this, &DraftKeeper::noteFileOnDisk);
    connect(&session, &EditorSession::pluginLoaded, this, &DraftKeeper::offerRestore);
}

void DraftKeeper::discardDraft()
{
    if (m_draftPath.isEmpty())
        return;
    m_store.stageRemoval(m_draftPath);
    m_draftPath.clear();
    scheduleWrite();
}

void DraftKeeper::keepCurrentState()
{
    stage();
    scheduleWrite();
}

void DraftKeeper::writeNow()
{
    m_writeTimer.stop();
    m_sinceFirstUnwritten.invalidate();
    if (!m_store.hasPendingChanges())
        return;
    const StoreFailure failure = m_store.save();
    if (!failure.failed()) {
        emit draftsWritten();
        return;
    }
    if (!m_store.isOpen()) {
        m_keeping = false; // the editor goes on without drafts until the next load
        report(failure);
    } else if (!m_writeFailureShown) {
        m_writeFailureShown = true;
        report(failure);
    }
}

void DraftKeeper::offerRestore()
{
    // Each load asks the store afresh, so a store that could not be opened
    // is tried again (and its failure said again).
    m_keeping = true;
    m_writeFailureShown = false;
    noteFileOnDisk();
    const MappingDocument &document = m_session.document();
    if (!document.isEditable() || document.mapping().isEmpty())
        return; // edits could not go onto this file; its draft waits for it
    StoreFailure failure;
    const std::optional<MappingDraft> draft = m_store.draft(document.filePath(), failure);
    if (failure.failed()) {
        m_keeping = false;
        report(failure);
        return;
    }
    if (!draft)
        return;
    if (draft->mapping == document.mapping()) {
        // The file already holds these edits (saved from elsewhere): nothing to offer.
        m_store.stageRemoval(draft->filePath);
        scheduleWrite();
        return;
    }

    const QString when = QLocale().toString(draft->editedAt.toLocalTime(), QLocale::ShortFormat);
    const bool changed = draft->fileChangedSince(m_fileSize, m_fileModified);
    const auto answer =
        m_prompts.askRestoreEdits(QStringLiteral("Restore unsaved edits from %1?").arg(when),
                                  restoreDetail(document.plugin().plugin, changed));
    if (answer == UserPrompts::RestoreAnswer::Restore) {
        MappingReader::Layout layout;
        layout.mapping = draft->mapping;
        layout.parameters = m_session.parameters().entries();
        // One undoable edit over the file: Undo shows what the file holds.
        // Pushing it puts the draft back in the store, dated now and made on
        // the file as it is now.
        m_session.showMappingAsEdit(std::move(layout), QStringLiteral("Restore Unsaved Edits"));
    } else {
        m_store.stageRemoval(draft->filePath);
        scheduleWrite();
    }
}

QString DraftKeeper::restoreDetail(const QString &plugin, bool fileChanged) const
{
    QString detail = QStringLiteral("The mapping of %1 had edits that were not saved when the "
                                    "editor last stopped. Restore brings them back as unsaved "
                                    "edits (Undo then shows the mapping in the file); Discard "
                                    "throws them away.")
                         .arg(plugin);
    if (fileChanged)
        detail += QStringLiteral("\n\nThe plug-in's file has changed on disk since these edits "
                                 "were made: restoring them puts them over what the file holds "
                                 "now.");
    return detail;
}

void DraftKeeper::noteFileOnDisk()
{
    const QFileInfo file(m_session.document().filePath());
    m_fileSize = file.exists() ? file.size() : -1;
    m_fileModified = file.exists() ? file.lastModified().toUTC() : QDateTime();
}

void DraftKeeper::stage()
{
    if (!m_keeping)
        return;
    const MappingDocument &document = m_session.document();
    if (document.isEditable() && document.hasUnsavedEdits()) {
        if (!m_draftPath.isEmpty() && m_draftPath != document.filePath())
            m_store.stageRemoval(m_draftPath);
        m_draftPath = document.filePath();
        m_store.stageDraft({m_draftPath, document.mapping(), m_fileSize, m_fileModified,
                            QDateTime::currentDateTimeUtc()});
    } else if (!m_draftPath.isEmpty()) {
        m_store.stageRemoval(m_draftPath);
        m_draftPath.clear();
    }
}

void DraftKeeper::scheduleWrite()
{
    if (!m_store.hasPendingChanges())
        return;
    // Quiet for a moment after the latest edit, but no later than LatestMs
    // after the first one not yet written, however fast the edits come.
    if (!m_sinceFirstUnwritten.isValid())
        m_sinceFirstUnwritten.start();
    const qint64 left = LatestMs - m_sinceFirstUnwritten.elapsed();
    m_writeTimer.start(static_cast<int>(std::clamp<qint64>(left, 0, QuietMs)));
}

void DraftKeeper::report(const StoreFailure &failure)
{
    m_prompts.alertUser(failure.description, failure.detail());
}
