/* libjpeg's calls behind a guard. The library reports a fatal error by
 * calling error_exit, which must not return: here it jumps back to the
 * guarded call that was running, which then returns 0 with the library's
 * message. The jump stays inside jpeg_guard.c, a C file, so that no C++
 * frame with objects to destroy is ever passed over.
 *
 * Warnings are counted, and passed to the warning callback; those that say
 * the data was damaged or ended early are counted apart, so that a reader
 * can refuse the picture rather than hand out made-up rows. */
#pragma once

#include <stddef.h>
#include <stdio.h>

#include <jpeglib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* `damage` is 1 for a warning that the data was damaged or ended early. */
typedef void (*KelJpegWarning)(void *context, const char *message, int damage);
/* Fills `buffer` with up to `capacity` bytes from the current position;
 * returns the count, 0 at the end. */
typedef size_t (*KelJpegRead)(void *context, unsigned char *buffer, size_t capacity);
/* Writes `count` bytes; returns 0 when they could not all be written. */
typedef int (*KelJpegWrite)(void *context, const unsigned char *bytes, size_t count);

typedef struct KelJpegErrors {
    struct jpeg_error_mgr manager;
    void *jump;                 /* the guarded call's jmp_buf */
    char message[JMSG_LENGTH_MAX];
    unsigned damage;            /* warnings that the entropy data was damaged or ended early */
    KelJpegWarning warning;
    void *context;
} KelJpegErrors;

/* The error manager, set up on `errors`, for a jpeg_*_struct's err. */
struct jpeg_error_mgr *kel_jpeg_errors(KelJpegErrors *errors, KelJpegWarning warning, void *context);

/* Each returns 1, or 0 with the library's message in errors->message. */
int kel_jpeg_create_decompress(j_decompress_ptr decoder);
int kel_jpeg_create_compress(j_compress_ptr encoder);
/* The source reads through `read`; the data starts at `buffer`, of
 * `capacity` bytes, which the caller keeps until it destroys the decoder. */
int kel_jpeg_read_header(j_decompress_ptr decoder, KelJpegRead read, void *context, unsigned char *buffer,
                         size_t capacity);
int kel_jpeg_start_decompress(j_decompress_ptr decoder);
int kel_jpeg_read_row(j_decompress_ptr decoder, unsigned char *row);
int kel_jpeg_finish_decompress(j_decompress_ptr decoder);

/* The destination writes through `write` from `buffer`, as above. */
int kel_jpeg_start_compress(j_compress_ptr encoder, KelJpegWrite write, void *context, unsigned char *buffer,
                            size_t capacity);
int kel_jpeg_write_marker(j_compress_ptr encoder, int marker, const unsigned char *data, unsigned length);
int kel_jpeg_write_row(j_compress_ptr encoder, unsigned char *row);
int kel_jpeg_finish_compress(j_compress_ptr encoder);

/* The guarded set-up calls that follow jpeg_create_compress. */
int kel_jpeg_set_defaults(j_compress_ptr encoder);
int kel_jpeg_set_quality(j_compress_ptr encoder, int quality);

#ifdef __cplusplus
}
#endif
