// Level list JSON helpers (filled in with the boot scene).
