#pragma once

#include <QString>

class MappingDocument;
class UserPrompts;

// True when the document has no unsaved edits, or the user lets them go;
// `what` says what would drop them ("Reading the file again will drop them.").
bool mayDropUnsavedEdits(UserPrompts &prompts, const MappingDocument &document,
                         const QString &what);
