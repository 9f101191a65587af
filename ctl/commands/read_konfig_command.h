#pragma once
// zk3ctl read-konfig FILE: the controller's configuration into a file, as
// the window saves it.

#include "ctl/commands/command.h"

class ReadKonfigCommand : public Command {
  public:
    using Command::Command;
    std::optional<int> prepare() override;
    void begin() override;
    QString no_answer() const override;
    void konfig_loaded(const konfig_block_t& block, bool testing) override;
    void frame(FrameEvent event, std::span<const std::uint8_t> bytes) override;

  private:
    void save(const konfig_block_t& block);

    std::optional<QString> fault_;  // how the configuration came broken
};
