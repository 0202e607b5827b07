#include "editor/QuitDecision.h"

#include "editor/DraftKeeper.h"
#include "editor/EditorSession.h"
#include "editor/UserPrompts.h"
#include "store/SavedDataStore.h"

bool QuitDecision::mayQuit()
{
    if (!m_session.mayClose())
        return false;
    // Still unsaved after the question: the user let the edits go, and
    // their draft with them.
    const bool editsLetGo = m_session.hasUnsavedEdits();
    if (editsLetGo)
        m_drafts.discardDraft();
    if (savedDataAllowsQuit())
        return true;
    // The window stays, and with it the edits: keep them as a draft again.
    if (editsLetGo)
        m_drafts.keepCurrentState();
    return false;
}

bool QuitDecision::savedDataAllowsQuit()
{
    // A store never opened holds nothing to lose.
    if (!m_store.isOpen() || !m_store.hasPendingChanges())
        return true;
    const StoreFailure failure = m_store.save();
    if (!failure.failed())
        return true;
    m_prompts.alertUser(failure.description, failure.detail());
    return m_prompts.confirmQuitAnyway(
        QStringLiteral("Could not save changes while quitting. Quit anyway?"),
        QStringLiteral("Quitting now will lose any changes you have made since the last "
                       "successful save"));
}

void QuitDecision::keepForNextStart()
{
    m_drafts.keepCurrentState();
    m_drafts.writeNow();
}
