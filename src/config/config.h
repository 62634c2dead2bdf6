// config/config.h -- the configuration file.
#pragma once

// Reads the file and applies each valid line at once; reports its own problems.
void get_config(const char *fname);
// Applies one line (without its line feed) as read from fname at line lineno.
void apply_config_line(const char *line, const char *fname, unsigned long lineno);
