#pragma once
// Administration's part of the program: users, rights, the password,
// account sets and their backups, settings and the operation log.

namespace commands {
struct Registry;
}

void setupAdmin(commands::Registry& registry);
