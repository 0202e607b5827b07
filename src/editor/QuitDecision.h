#pragma once

class DraftKeeper;
class EditorSession;
class SavedDataStore;
class UserPrompts;

// Whether the application may quit (the window closed, File > Quit, the user
// logging out): first the unsaved mapping edits are saved, let go or kept by
// staying; then the saved data is written, and the user is only asked when
// that fails.
class QuitDecision
{
public:
    QuitDecision(EditorSession &session, DraftKeeper &drafts, SavedDataStore &store,
                 UserPrompts &prompts)
        : m_session(session), m_drafts(drafts), m_store(store), m_prompts(prompts)
    {
    }

    // True when the application may quit now.
    bool mayQuit();
    // When the user cannot be asked (a logout that allows no questions):
    // everything unsaved is written as drafts, to be offered at the next start.
    void keepForNextStart();

private:
    bool savedDataAllowsQuit();

    EditorSession &m_session;
    DraftKeeper &m_drafts;
    SavedDataStore &m_store;
    UserPrompts &m_prompts;
};
