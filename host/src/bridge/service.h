#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/request.h"

namespace qm {

// Which callers may send a command. Every command belongs to the main
// window's own pages; a second window or a foreign page gets nothing.
enum class Scope { MainWindow };

// What the permission check judges in a command's arguments before it runs.
enum class ArgumentCheck {
  None,
  DocumentPath,        // argument "path" (with options.baseDir) must lie below Documents
  DocumentPathHeader,  // the same, from the "path" and "options" headers beside a raw body
  OpenAddress,         // argument "path" must be an address the desktop may open
  BackupName,          // argument "name" must be a plain file name inside the backups folder
  BackupNameHeader,    // the same, from the "name" header beside a raw body
};

// Runs one checked command; throws CommandError when it cannot be carried out.
using Handler = std::function<Reply(const Invocation&)>;

// One bridge command, named once: who may call it, what is checked first and
// what runs it. A command no service declares is refused as not granted.
struct CommandEntry {
  std::string name;  // "plugin:" + service + "|" + command
  Scope scope = Scope::MainWindow;
  ArgumentCheck check = ArgumentCheck::None;
  Handler handler;
};

// A host service: declares its commands for the dispatcher's table. The
// bridge defines it; services implement it and never include the dispatcher.
class Service {
 public:
  Service() = default;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  Service(Service&&) = delete;
  Service& operator=(Service&&) = delete;
  virtual ~Service() = default;

  [[nodiscard]] virtual std::string_view name() const = 0;
  // Called once, when the service is added; the handlers may keep `this`.
  virtual std::vector<CommandEntry> commands() = 0;
};

}  // namespace qm
