// Application shell (filled in with the CLI).
