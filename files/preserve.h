// Preserve files.
#pragma once

void preserve_all();
