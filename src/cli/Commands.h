#pragma once

struct CliArguments;
struct ConnectTarget;

// The commands; each returns the exit status and throws CliError (or fb::Error) on failure.
int runScript(const CliArguments& arguments, const ConnectTarget& target);
int runExtract(const CliArguments& arguments, const ConnectTarget& target);
int runExport(const CliArguments& arguments, const ConnectTarget& target);
