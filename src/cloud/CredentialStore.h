#pragma once

#include <QString>

#include <functional>
#include <optional>

// Where the cloud PIN is kept: the system's secure credential store. Both
// calls answer later, from the event loop, and never before they return;
// a store that cannot be reached answers like one that holds nothing.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The stored PIN, or nothing when none is stored or the store cannot be read.
    virtual void readPin(std::function<void(std::optional<QString> pin)> done) = 0;
    // Replaces the stored PIN; `stored` is false when it did not reach the store.
    virtual void writePin(const QString &pin, std::function<void(bool stored)> done) = 0;
};
