/*
 * SetIdentifier chooses the lock's name. Enter creates a TNamedLock, opens it under that name and
 * waits on it, and Leave releases and closes it. Enter and Leave must alternate, since entered_
 * marks the pair.
 */
#include "fsSyncMutex.h"

#include <optional>

#include "NamedLock.h"

// name_ is still empty here, so the identifier starts empty; a later SetName does not change it.
TSyncMutex::TSyncMutex() { identifier_ = name_; }

TSyncMutex::~TSyncMutex() = default;

void TSyncMutex::SetIdentifier(const std::string& value)
{
    if (value == identifier_)
        return;
    std::string id = value.empty() ? name_ : value;
    for (char& c : id)
        if (c == '\\')
            c = '_';
    identifier_ = id;
}

bool TSyncMutex::Enter()
{
    if (entered_)
        return true;
    entered_ = true;
    // The name buffer of the system call held 260 characters.
    const std::string name = identifier_.substr(0, 260);
    lock_ = std::make_unique<TNamedLock>();
    if (!lock_->Open(name))
        return false;
    const auto result = lock_->Wait(WaitInfinite ? std::nullopt : std::optional<uint32_t>(TimeOut));
    return result != TNamedLock::TWaitResult::Failed;
}

void TSyncMutex::Leave()
{
    if (lock_) {
        lock_->Release();
        lock_->Close();
    }
    entered_ = false;
}
