/*
 * Asks through UserPrompts before unsaved edits are dropped, and returns true at once when the
 * document has none, so a clean document never prompts.
 */
#include "editor/DiscardQuestion.h"

#include "editor/MappingDocument.h"
#include "editor/UserPrompts.h"

bool mayDropUnsavedEdits(UserPrompts &prompts, const MappingDocument &document,
                         const QString &what)
{
    if (!document.hasUnsavedEdits())
        return true;
    return prompts.confirmDiscard(
        QStringLiteral("Discard unsaved changes?"),
        QStringLiteral("The mapping of %1 has changes that have not been saved. %2")
            .arg(document.plugin().plugin, what));
}
