#pragma once
// Internal to src/db: the input message of a prepared statement. Every parameter travels in
// the type of the value given, so the engine converts, not us.
#include "db/Value.h"

#include <firebird/Interface.h>
#include <string>
#include <vector>

namespace db::fb {

class InputMessage {
public:
    // `values` are in the statement's parameter order. Texts bound to blob parameters are
    // written to new blobs inside `tx`.
    InputMessage(Firebird::IAttachment* attachment, Firebird::ITransaction* tx,
                 Firebird::IStatement* stmt, const std::vector<const Value*>& values);
    ~InputMessage();
    InputMessage(const InputMessage&) = delete;
    InputMessage& operator=(const InputMessage&) = delete;

    Firebird::IMessageMetadata* Metadata() const { return meta_; }
    unsigned char* Data() { return buffer_.data(); }

private:
    void Describe(Firebird::ThrowStatusWrapper* st, Firebird::IStatement* stmt,
                  const std::vector<const Value*>& values);
    void Fill(Firebird::ThrowStatusWrapper* st, Firebird::IAttachment* attachment,
              Firebird::ITransaction* tx, const std::vector<const Value*>& values);

    std::vector<std::string> wireTexts_;  // texts in the connection's character set
    Firebird::IMessageMetadata* meta_ = nullptr;
    std::vector<unsigned char> buffer_;
};

}  // namespace db::fb
