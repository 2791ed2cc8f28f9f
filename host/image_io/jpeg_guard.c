/*
 * Runs the library's decode and encode steps so that a fatal error comes back as a return value
 * instead of ending the process. Each wrapper stores its own jmp_buf in the error manager, runs
 * one step and returns 1; exit_to_guard jumps to that buffer. Decoding goes create, read header,
 * start, rows, finish; encoding goes create, defaults, quality, start, markers, rows, finish, and
 * err must be set before either create. Compressed bytes pass through one buffer of the caller's,
 * refilled by fill_input when decoding and drained by empty_output and term_destination when
 * encoding.
 */
#include "image_io/jpeg_guard.h"

#include <setjmp.h>
#include <string.h>

#include <jerror.h>

static KelJpegErrors *errors_of(j_common_ptr common)
{
    /* The cast holds because manager is the first member of KelJpegErrors, so err must come from
       kel_jpeg_errors. */
    return (KelJpegErrors *)common->err;
}

/* Never returns: back to the guarded call that is running. */
static void exit_to_guard(j_common_ptr common)
{
    KelJpegErrors *errors = errors_of(common);
    (*common->err->format_message)(common, errors->message);
    /* The message is already in errors, which outlives the library frames dropped here. The 1
       makes setjmp return non-zero, which GUARDED turns into a return of 0. The buffer is good
       only while the wrapper that set it is running, so a library call that may fail has to go
       through a wrapper. */
    longjmp(*(jmp_buf *)errors->jump, 1);
}

/* The warnings that mean the rows read are not all the file's own. */
static int says_damage(int code)
{
    /* fill_input raises the first of these itself when the data runs out, so a truncated file
       counts as damage. A code not listed still reaches the callback, with damage 0. */
    return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
           code == JWRN_EXTRANEOUS_DATA || code == JWRN_MUST_RESYNC || code == JWRN_NOT_SEQUENTIAL;
}

/* Level -1 is a warning; the others are trace messages, never shown. */
static void pass_message(j_common_ptr common, int level)
{
    KelJpegErrors *errors = errors_of(common);
    char text[JMSG_LENGTH_MAX];
    int damage;
    if (level >= 0)
        return;
    damage = says_damage(common->err->msg_code);
    /* The library's own emit_message keeps this count, so its replacement has to. */
    common->err->num_warnings++;
    errors->damage += (unsigned)damage;
    if (errors->warning != NULL) {
        (*common->err->format_message)(common, text);
        errors->warning(errors->context, text, damage);
    }
}

struct jpeg_error_mgr *kel_jpeg_errors(KelJpegErrors *errors, KelJpegWarning warning, void *context)
{
    memset(errors, 0, sizeof *errors);
    /* This fills the whole manager with the library's handlers, so the two replacements below must
       be stored after it or they would be overwritten. */
    jpeg_std_error(&errors->manager);
    errors->manager.error_exit = exit_to_guard;
    errors->manager.emit_message = pass_message;
    errors->warning = warning;
    errors->context = context;
    return &errors->manager;
}

/* The body runs with error_exit jumping back here. */
#define GUARDED(common, body)                                                                              \
    do {                                                                                                   \
        jmp_buf jump;                                                                                      \
        errors_of(common)->jump = &jump;                                                                   \
        if (setjmp(jump) != 0)                                                                             \
            return 0;                                                                                      \
        body;                                                                                              \
        return 1;                                                                                          \
    } while (0)

int kel_jpeg_create_decompress(j_decompress_ptr decoder)
{
    GUARDED((j_common_ptr)decoder, jpeg_create_decompress(decoder));
}

int kel_jpeg_create_compress(j_compress_ptr encoder)
{
    GUARDED((j_common_ptr)encoder, jpeg_create_compress(encoder));
}

/* The source manager: the caller's buffer, refilled through its callback. */
typedef struct {
    /* First member, so that decoder->src can be cast back to the whole Source in fill_input. */
    struct jpeg_source_mgr manager;
    KelJpegRead read;
    void *context;
    unsigned char *buffer;
    size_t capacity;
} Source;

/* Static, because the decoder goes on reading these bytes after fill_input has returned. */
static const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

/* Nothing to prepare: the byte count starts at 0, so the decoder's first need of data calls
   fill_input. */
static void init_source(j_decompress_ptr decoder)
{
    (void)decoder;
}

/* Returns TRUE even at the end of the data, since FALSE would ask the library to suspend and a row
   read could then come back without a row. */
static boolean fill_input(j_decompress_ptr decoder)
{
    Source *source = (Source *)decoder->src;
    const size_t count = source->read(source->context, source->buffer, source->capacity);
    if (count == 0) {
        /* As libjpeg's own file source does: a warning, then an end of
         * image, so that the decoder stops where the data stopped. */
        WARNMS(decoder, JWRN_JPEG_EOF);
        source->manager.next_input_byte = kEndOfImage;
        source->manager.bytes_in_buffer = sizeof kEndOfImage;
        return TRUE;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    return TRUE;
}

static void skip_input(j_decompress_ptr decoder, long count)
{
    struct jpeg_source_mgr *manager = decoder->src;
    /* Skips may run past the buffer: with 10 bytes left and 25 to skip, 15 remain after the first
       pass and are taken from the next fill. Past the end of the data each fill supplies two
       bytes, so the loop still ends, with a damage warning for each. */
    while (count > (long)manager->bytes_in_buffer) {
        count -= (long)manager->bytes_in_buffer;
        (void)fill_input(decoder);
    }
    manager->next_input_byte += count;
    manager->bytes_in_buffer -= (size_t)count;
}

static void term_source(j_decompress_ptr decoder)
{
    (void)decoder;
}

int kel_jpeg_read_header(j_decompress_ptr decoder, KelJpegRead read, void *context, unsigned char *buffer,
                         size_t capacity)
{
    /* The allocation sits inside the guard because it can fail fatally, and the permanent pool
       keeps the Source until the decoder is destroyed. The markers to save must be named before
       the header is read, as that is when they are met; 0xFFFF keeps them at full length. */
    GUARDED((j_common_ptr)decoder, {
        Source *source = (Source *)(*decoder->mem->alloc_small)((j_common_ptr)decoder, JPOOL_PERMANENT,
                                                                sizeof(Source));
        source->manager.init_source = init_source;
        source->manager.fill_input_buffer = fill_input;
        source->manager.skip_input_data = skip_input;
        source->manager.resync_to_restart = jpeg_resync_to_restart;
        source->manager.term_source = term_source;
        source->manager.bytes_in_buffer = 0;
        source->manager.next_input_byte = NULL;
        source->read = read;
        source->context = context;
        source->buffer = buffer;
        source->capacity = capacity;
        decoder->src = &source->manager;
        jpeg_save_markers(decoder, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(decoder, JPEG_APP0 + 2, 0xFFFF);
        jpeg_save_markers(decoder, JPEG_APP0 + 13, 0xFFFF);
        (void)jpeg_read_header(decoder, TRUE);
    });
}

/* Choose out_color_space before this call, which fixes the layout of the rows. */
int kel_jpeg_start_decompress(j_decompress_ptr decoder)
{
    GUARDED((j_common_ptr)decoder, (void)jpeg_start_decompress(decoder));
}

/* The row must have room for output_width pixels in the chosen output colour space. */
int kel_jpeg_read_row(j_decompress_ptr decoder, unsigned char *row)
{
    GUARDED((j_common_ptr)decoder, {
        JSAMPROW rows[1];
        rows[0] = row;
        /* The source never suspends: a row comes, or the call jumps. */
        (void)jpeg_read_scanlines(decoder, rows, 1);
    });
}

int kel_jpeg_finish_decompress(j_decompress_ptr decoder)
{
    /* The library fails here if rows are still unread. It also reads on to the end-of-image
       marker, so new damage may be counted during this call. */
    GUARDED((j_common_ptr)decoder, (void)jpeg_finish_decompress(decoder));
}

/* The destination manager: the caller's buffer, emptied through its
 * callback; a failed write is a fatal error of the library's own kind. */
typedef struct {
    struct jpeg_destination_mgr manager;
    KelJpegWrite write;
    void *context;
    unsigned char *buffer;
    size_t capacity;
} Destination;

/* Run by the library when compression starts, and by empty_output to make the whole buffer free
   again. */
static void init_destination(j_compress_ptr encoder)
{
    Destination *destination = (Destination *)encoder->dest;
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = destination->capacity;
}

static boolean empty_output(j_compress_ptr encoder)
{
    Destination *destination = (Destination *)encoder->dest;
    /* Writes the full capacity and ignores free_in_buffer: the library calls this only when the
       buffer is full, and that field need not be up to date then. */
    if (!destination->write(destination->context, destination->buffer, destination->capacity))
        ERREXIT(encoder, JERR_FILE_WRITE);
    init_destination(encoder);
    return TRUE;
}

static void term_destination(j_compress_ptr encoder)
{
    Destination *destination = (Destination *)encoder->dest;
    /* The buffer's used part: with a capacity of 65536 and 60000 bytes free, the last 5536 are
       written. A count of 0 makes no call. */
    const size_t count = destination->capacity - destination->manager.free_in_buffer;
    if (count != 0 && !destination->write(destination->context, destination->buffer, count))
        ERREXIT(encoder, JERR_FILE_WRITE);
}

int kel_jpeg_start_compress(j_compress_ptr encoder, KelJpegWrite write, void *context, unsigned char *buffer,
                            size_t capacity)
{
    /* TRUE writes every table, so the output is a complete JPEG. The file header goes out during
       this call too, so the density and sampling must be set before it. */
    GUARDED((j_common_ptr)encoder, {
        Destination *destination = (Destination *)(*encoder->mem->alloc_small)(
            (j_common_ptr)encoder, JPOOL_PERMANENT, sizeof(Destination));
        destination->manager.init_destination = init_destination;
        destination->manager.empty_output_buffer = empty_output;
        destination->manager.term_destination = term_destination;
        destination->write = write;
        destination->context = context;
        destination->buffer = buffer;
        destination->capacity = capacity;
        encoder->dest = &destination->manager;
        jpeg_start_compress(encoder, TRUE);
    });
}

/* Valid only after kel_jpeg_start_compress and before the first row. */
int kel_jpeg_write_marker(j_compress_ptr encoder, int marker, const unsigned char *data, unsigned length)
{
    GUARDED((j_common_ptr)encoder, jpeg_write_marker(encoder, marker, data, length));
}

int kel_jpeg_write_row(j_compress_ptr encoder, unsigned char *row)
{
    GUARDED((j_common_ptr)encoder, {
        JSAMPROW rows[1];
        rows[0] = row;
        (void)jpeg_write_scanlines(encoder, rows, 1);
    });
}

int kel_jpeg_finish_compress(j_compress_ptr encoder)
{
    /* This is what runs term_destination; without it the last bytes would stay in the buffer. */
    GUARDED((j_common_ptr)encoder, jpeg_finish_compress(encoder));
}

/* The input colour space must already be set, as the defaults are derived from it. */
int kel_jpeg_set_defaults(j_compress_ptr encoder)
{
    GUARDED((j_common_ptr)encoder, jpeg_set_defaults(encoder));
}

int kel_jpeg_set_quality(j_compress_ptr encoder, int quality)
{
    /* TRUE holds the quantization values to 255, the baseline limit. */
    GUARDED((j_common_ptr)encoder, jpeg_set_quality(encoder, quality, TRUE));
}
