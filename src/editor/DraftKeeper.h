#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class EditorSession;
class SavedDataStore;
struct StoreFailure;
class UserPrompts;

// Keeps the unsaved edits of the loaded mapping in the saved-data store, so a
// crash, a killed process or a power cut costs at most the last second of
// work: every edit, undo or redo puts the mapping as it stands in the store,
// and the store is written once the user pauses, at most a second after the
// edit. Saving, discarding or undoing back to the file drops the draft. When
// a plug-in with a draft is loaded, the user is asked whether to bring the
// edits back, as one undoable edit over the file.
class DraftKeeper : public QObject
{
    Q_OBJECT
public:
    // The store is written this long after the latest edit...
    static constexpr int QuietMs = 300;
    // ...and never later than this after the first edit it has not written.
    static constexpr int LatestMs = 1000;

    DraftKeeper(EditorSession &session, SavedDataStore &store, UserPrompts &prompts,
                QObject *parent = nullptr);

    // The user let the unsaved edits go (closing without saving): their
    // draft goes too, although the document still holds them.
    void discardDraft();
    // Puts the document as it stands in the store again: its draft while it
    // has unsaved edits, none otherwise.
    void keepCurrentState();
    // Writes whatever waits for the store now.
    void writeNow();

signals:
    // The store holds every draft change made so far.
    void draftsWritten();

private:
    void offerRestore();
    void noteFileOnDisk();
    void stage();
    void scheduleWrite();
    void report(const StoreFailure &failure);
    QString restoreDetail(const QString &plugin, bool fileChanged) const;

    EditorSession &m_session;
    SavedDataStore &m_store;
    UserPrompts &m_prompts;
    QTimer m_writeTimer;
    QElapsedTimer m_sinceFirstUnwritten;
    QString m_draftPath; // the file whose draft the store holds or will hold
    // The loaded file as it was on disk when it was read or last saved.
    qint64 m_fileSize = -1;
    QDateTime m_fileModified;
    // Off while the store cannot be opened; the next load tries again.
    bool m_keeping = true;
    // A failed write is said once per loaded file; later ones retry quietly.
    bool m_writeFailureShown = false;
};
