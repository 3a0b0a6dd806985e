#pragma once

#include <QString>

namespace corvane {

// Where a running copy of the client with `settings_file` listens for later starts: a
// socket named after a hash of the file's absolute path, in the user's runtime folder
// ($XDG_RUNTIME_DIR), or else in a folder of the user's own under the temporary folder
// (created with mode 0700; one that is not a plain folder owned by the user is refused, as
// someone else could listen there in our place). Empty when there is no such folder.
QString InstanceSocketPath(const QString& settings_file);

}  // namespace corvane
