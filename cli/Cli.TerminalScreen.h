#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Cli.TerminalStream.h"

// The program's two streams as the drives' views share them: report lines go to the output as
// they come; the live status area (one line, or one per drive), when wanted, sits below them
// and is redrawn in place, never mixed into them. Runs on the program's main thread.
class TTerminalScreen {
 public:
  TTerminalScreen(std::FILE* Output, std::FILE* Errors, bool LiveStatus);

  bool LiveStatus() const { return FLiveStatus; }
  // Text on the output, the status area cleared first; a failure is said once on the error
  // stream.
  void WriteOutput(const std::string& Text);
  void WriteErrors(const std::string& Text) { FErrors.Write(Text); }
  // A message of the program itself, "varnell-cli: " and Text, on a line of its own.
  void Note(const std::string& Text);
  // Draws Lines as the status area, over the one drawn before.
  void ShowStatus(const std::vector<std::string>& Lines);
  // Removes the status area, leaving the cursor where it began.
  void ClearStatus();
  bool StatusShown() const { return FShownLines > 0; }

  bool OutputClosed() const { return FOutput.Closed() || FErrors.Closed(); }
  bool OutputFailed() const { return FOutput.Failed(); }

 private:
  void Write(const std::string& Text);

  TTerminalStream FOutput;
  TTerminalStream FErrors;
  const bool FLiveStatus;
  std::size_t FShownLines = 0;
};
