// Debian ships stb as a compiled library; where there is none, the build defines
// SLOWSHOT_STB_IMPLEMENTATION and the parts the engine uses are compiled here.
#if defined(SLOWSHOT_STB_IMPLEMENTATION)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
#endif
