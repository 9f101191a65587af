#pragma once
// What send-konfig and compare share: the configuration file as the window
// loads it, and the result of the check after sending or of the compare.

#include "ctl/commands/command.h"
#include "ctl/konfig_source.h"

class KonfigFileCommand : public Command {
  public:
    using Command::Command;
    std::optional<int> prepare() override;
    void check_result(const KonfigCheck::Outcome& outcome) override;

  protected:
    // The file's values that sending does not carry, beside the command's result.
    QJsonObject with_not_carried(QJsonObject o) const;
    void print_check(const KonfigCheck::Outcome& outcome);

    KonfigSource source_;
    bool acknowledged_ = false;
};

// zk3ctl send-konfig FILE [--verify]: the file's block to the controller;
// with --verify read back and checked.
class SendKonfigCommand : public KonfigFileCommand {
  public:
    using KonfigFileCommand::KonfigFileCommand;
    void begin() override;
    QString no_answer() const override;
    void short_reply(ShortReply reply) override;
    std::optional<Cut> cut() const override;

  private:
    bool sent_ = false;  // the block was handed to the line
};

// zk3ctl compare FILE: the file against the controller's configuration.
class CompareCommand : public KonfigFileCommand {
  public:
    using KonfigFileCommand::KonfigFileCommand;
    void begin() override;
};
