// Gives every module at least one source file.
