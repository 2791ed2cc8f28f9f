"""JPEG, PNG, TIFF, GIF and WebP files through kelhost, seen as a user sees them: the pixels
another decoder (Pillow) reads, the metadata exiftool reads back, pictures
turned upright, and damaged files refused.

Every picture is made here, by Pillow, ImageMagick and exiftool, never by
kelhost itself. Run by ctest with KELHOST (the program) and WINE_RUN (the
wrapper that runs it).
"""
import io
import json
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

from PIL import Image, ImageCms, TiffImagePlugin

KELHOST = os.environ["KELHOST"]
WINE_RUN = os.environ["WINE_RUN"]
WIDTH, HEIGHT = 61, 45


def run_kelhost(*args):
    return subprocess.run([WINE_RUN, KELHOST, *args], capture_output=True, text=True, timeout=240)


def exiftool(path, *tags):
    result = subprocess.run(["exiftool", "-j", "-n", *tags, path], capture_output=True, text=True, check=True)
    return json.loads(result.stdout)[0]


def gradient(mode="RGB"):
    """An asymmetric picture: every pixel differs from its mirror images."""
    picture = Image.new("RGB", (WIDTH, HEIGHT))
    picture.putdata([((x * 4) % 256, (y * 5) % 256, (x * y + 3 * x) % 256)
                     for y in range(HEIGHT) for x in range(WIDTH)])
    return picture.convert(mode)


def srgb_profile():
    return ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()


def magick(args, output):
    subprocess.run(["/usr/bin/convert", *args, output], check=True)


def png_chunks(data):
    """(type, body) of each chunk of a PNG."""
    chunks, at = [], 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.append((kind.decode("latin-1"), data[at + 8:at + 8 + length]))
        at += 12 + length
    return chunks


def file_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def grey16_values(path):
    with Image.open(path) as picture:
        return list(picture.getdata())


class Scratch(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kelpo-codecs-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def convert(self, source, output, *options):
        result = run_kelhost("convert", self.path(source), "-o", self.path(output), *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result


# Each kind of file the readers take: its maker, and how far the pixels may
# stray from Pillow's (its 16-bit colour is cut to 8 bits, ours rounded).
def make_jpeg(mode, **options):
    return lambda path: gradient(mode).save(path, "JPEG", **options)


def make_png(mode, **options):
    return lambda path: gradient(mode).save(path, "PNG", **options)


def make_tiff(mode, **options):
    return lambda path: gradient(mode).save(path, "TIFF", **options)


def make_palette(colours, **options):
    def make(path):
        picture = gradient().quantize(colours)
        bits = max(1, (colours - 1).bit_length())
        picture.save(path, "PNG", bits=bits, **options)
    return make


def make_gif(colours, **options):
    return lambda path: gradient().quantize(colours).save(path, "GIF", **options)


def make_webp(mode, **options):
    return lambda path: gradient(mode).save(path, "WEBP", **options)


def make_animation(fmt, **options):
    """Three frames, the first the gradient; Pillow's first frame is the reference."""
    def make(path):
        first = gradient().quantize(16) if fmt == "GIF" else gradient()
        later = [first.transpose(Image.Transpose.ROTATE_180), first.transpose(Image.Transpose.FLIP_LEFT_RIGHT)]
        first.save(path, fmt, save_all=True, append_images=later, **options)
    return make


def make_magick(*args):
    return lambda path: magick([gradient_file(), *args], path)


_gradient_file = []


def gradient_file():
    if not _gradient_file:
        handle, name = tempfile.mkstemp(suffix=".png", prefix="kelpo-gradient-")
        os.close(handle)
        gradient().save(name)
        _gradient_file.append(name)
    return _gradient_file[0]


READ_KINDS = [
    ("jpeg baseline", "in.jpg", make_jpeg("RGB", quality=95), 0),
    ("jpeg progressive", "in.jpg", make_jpeg("RGB", quality=90, progressive=True), 0),
    ("jpeg grey", "in.jpg", make_jpeg("L"), 0),
    ("jpeg cmyk, adobe", "in.jpg", make_jpeg("CMYK"), 1),
    ("jpeg 4:2:0", "in.jpg", make_jpeg("RGB", quality=75, subsampling=2), 0),
    ("png rgb", "in.png", make_png("RGB"), 0),
    ("png rgba", "in.png", make_png("RGBA"), 0),
    ("png grey 8", "in.png", make_png("L"), 0),
    ("png grey 1", "in.png", make_png("1"), 0),
    ("png grey alpha", "in.png", make_png("LA"), 0),
    ("png palette 256", "in.png", make_palette(256), 0),
    ("png palette 16", "in.png", make_palette(16), 0),
    ("png palette 4", "in.png", make_palette(4), 0),
    ("png palette 2", "in.png", make_palette(2), 0),
    ("png palette transparency", "in.png", make_palette(16, transparency=3), 0),
    ("png interlaced rgb", "in.png", make_magick("-interlace", "PNG"), 0),
    ("png interlaced palette", "in.png", make_magick("-colors", "16", "-interlace", "PNG", "-define", "png:color-type=3"), 0),
    ("png grey 2", "in.png", make_magick("-colorspace", "Gray", "-depth", "2", "-define", "png:bit-depth=2",
                                         "-define", "png:color-type=0"), 0),
    ("png grey 4", "in.png", make_magick("-colorspace", "Gray", "-depth", "4", "-define", "png:bit-depth=4",
                                         "-define", "png:color-type=0"), 0),
    ("png rgb 16", "in.png", make_magick("-depth", "16", "-define", "png:color-type=2"), 1),
    ("png rgba 16", "in.png", make_magick("-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel",
                                          "-depth", "16", "-define", "png:color-type=6"), 1),
    ("png grey alpha 16", "in.png", make_magick("-colorspace", "Gray", "-alpha", "set", "-channel", "A", "-fx", "j/h",
                                                "+channel", "-depth", "16", "-define", "png:color-type=4"), 1),
    ("png rgb with a transparent colour", "in.png", make_magick("-transparent", "rgb(0,0,6)", "-define",
                                                                "png:color-type=2"), 0),
    # Pillow interlaces its GIFs unless told not to.
    ("gif 256 colours", "in.gif", make_gif(256, interlace=False), 0),
    ("gif 16 colours", "in.gif", make_gif(16, interlace=False), 0),
    ("gif 2 colours", "in.gif", make_gif(2, interlace=False), 0),
    ("gif transparency", "in.gif", make_gif(16, transparency=3, interlace=False), 0),
    ("gif interlaced", "in.gif", make_gif(200, interlace=True), 0),
    ("gif animation, its first frame", "in.gif", make_animation("GIF"), 0),
    ("gif frame smaller than its screen", "in.gif", make_magick("-colors", "16", "-crop", "40x30+7+5"), 0),
    # Both decoders are libwebp: the lossy pixels are the same too.
    ("webp lossy", "in.webp", make_webp("RGB", quality=80), 0),
    ("webp lossy with alpha", "in.webp", make_webp("RGBA", quality=80), 0),
    ("webp lossless", "in.webp", make_webp("RGB", lossless=True), 0),
    ("webp lossless with alpha", "in.webp", make_magick("-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel",
                                                        "-define", "webp:lossless=true"), 0),
    ("webp animation, its first frame", "in.webp", make_animation("WEBP", lossless=True), 0),
    ("tiff rgb", "in.tif", make_tiff("RGB"), 0),
    ("tiff lzw", "in.tif", make_tiff("RGB", compression="tiff_lzw"), 0),
    ("tiff deflate", "in.tif", make_tiff("RGB", compression="tiff_adobe_deflate"), 0),
    ("tiff packbits", "in.tif", make_tiff("RGB", compression="packbits"), 0),
    ("tiff jpeg", "in.tif", make_tiff("RGB", compression="jpeg"), 0),
    ("tiff jpeg grey", "in.tif", make_magick("-colorspace", "Gray", "-compress", "jpeg"), 0),
    ("tiff g3", "in.tif", make_tiff("1", compression="group3"), 0),
    ("tiff g4", "in.tif", make_tiff("1", compression="group4"), 0),
    ("tiff rgba", "in.tif", make_tiff("RGBA", compression="tiff_lzw"), 0),
    ("tiff premultiplied alpha", "in.tif", make_magick("-alpha", "set", "-channel", "A", "-fx", "j/h", "+channel",
                                                       "-define", "tiff:alpha=associated"), 1),
    ("tiff grey 8", "in.tif", make_tiff("L"), 0),
    ("tiff grey alpha", "in.tif", make_tiff("LA"), 0),
    ("tiff grey 4", "in.tif", make_magick("-colorspace", "Gray", "-depth", "4"), 0),
    ("tiff grey 2", "in.tif", make_magick("-colorspace", "Gray", "-depth", "2"), 0),
    ("tiff white is zero", "in.tif", make_magick("-colorspace", "Gray", "-define", "tiff:photometric=min-is-white"), 0),
    ("tiff palette 256", "in.tif", lambda path: gradient().quantize(256).save(path, "TIFF"), 1),
    ("tiff palette 16", "in.tif", make_magick("-colors", "16", "-type", "palette", "-depth", "4"), 1),
    ("tiff cmyk", "in.tif", make_tiff("CMYK"), 1),
    ("tiff cmyk 16", "in.tif", make_magick("-colorspace", "cmyk", "-depth", "16"), 1),
    ("tiff planar", "in.tif", make_magick("-interlace", "plane", "-compress", "lzw"), 0),
    ("tiff tiles", "in.tif", make_magick("-define", "tiff:tile-geometry=16x16", "-compress", "zip"), 0),
    ("tiff planar tiles", "in.tif", make_magick("-define", "tiff:tile-geometry=16x16", "-interlace", "plane"), 0),
    ("tiff one strip of rows", "in.tif", make_magick("-define", "tiff:rows-per-strip=45", "-compress", "lzw"), 0),
    ("tiff rgb 16, big-endian", "in.tif", make_magick("-depth", "16", "-endian", "MSB"), 1),
    ("tiff rgb 16, little-endian", "in.tif", make_magick("-depth", "16", "-endian", "LSB", "-compress", "zip"), 1),
    ("tiff rgba 16", "in.tif", make_magick("-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "-depth", "16"), 1),
    ("tiff predictor", "in.tif", make_magick("-compress", "lzw", "-define", "tiff:predictor=2"), 0),
]

# Kinds Pillow reads otherwise (16-bit grey it clips at 255, floating-point
# grey it takes as 0 to 255): ImageMagick is the other decoder.
MAGICK_READ_KINDS = [
    ("tiff grey 16, big-endian", make_magick("-colorspace", "Gray", "-depth", "16", "-endian", "MSB"), 1),
    ("tiff grey 16, little-endian", make_magick("-colorspace", "Gray", "-depth", "16", "-endian", "LSB"), 1),
    ("tiff grey 12", make_magick("-colorspace", "Gray", "-depth", "12"), 1),
    ("tiff float rgb", make_magick("-define", "quantum:format=floating-point", "-depth", "32"), 1),
    ("tiff float grey", make_magick("-colorspace", "Gray", "-define", "quantum:format=floating-point", "-depth", "32"), 1),
    ("tiff double grey", make_magick("-colorspace", "Gray", "-define", "quantum:format=floating-point", "-depth", "64"), 1),
    ("tiff half float rgb", make_magick("-define", "quantum:format=floating-point", "-depth", "16"), 1),
    ("tiff half float grey", make_magick("-colorspace", "Gray", "-define", "quantum:format=floating-point", "-depth", "16"), 1),
]


class ReadersTest(Scratch):
    def test_pixels_match_another_decoder(self):
        for name, source, make, tolerance in READ_KINDS:
            with self.subTest(name):
                make(self.path(source))
                self.convert(source, "out.png")
                with Image.open(self.path(source)) as original, Image.open(self.path("out.png")) as ours:
                    self.assertEqual(ours.size, original.size)
                    expected = list(original.convert("RGBA").getdata())
                    got = list(ours.convert("RGBA").getdata())
                worst = max(max(abs(a - b) for a, b in zip(e, g)) for e, g in zip(expected, got))
                self.assertLessEqual(worst, tolerance)

    def test_pixels_match_imagemagick(self):
        for name, make, tolerance in MAGICK_READ_KINDS:
            with self.subTest(name):
                make(self.path("in.tif"))
                magick([self.path("in.tif"), "-depth", "8"], self.path("expected.png"))
                self.convert("in.tif", "out.png")
                with Image.open(self.path("expected.png")) as original, Image.open(self.path("out.png")) as ours:
                    self.assertEqual(ours.size, original.size)
                    expected = list(original.convert("RGBA").getdata())
                    got = list(ours.convert("RGBA").getdata())
                worst = max(max(abs(a - b) for a, b in zip(e, g)) for e, g in zip(expected, got))
                self.assertLessEqual(worst, tolerance)

    def test_first_page_of_several_with_a_note(self):
        gradient().save(self.path("in.tif"), "TIFF", save_all=True,
                        append_images=[gradient("L"), gradient().resize((10, 10))])
        result = self.convert("in.tif", "out.png")
        self.assertIn("'" + self.path("in.tif") + "' holds 3 pages: kelhost read the first and left the other 2",
                      result.stderr)
        with Image.open(self.path("out.png")) as ours:
            self.assertEqual(list(ours.convert("RGB").getdata()), list(gradient().getdata()))

    def test_the_librarys_warnings_are_notes(self):
        private = TiffImagePlugin.ImageFileDirectory_v2()
        private[65000] = "kelpo"  # a tag libtiff does not know, which it warns of
        private.tagtype[65000] = 2
        gradient().save(self.path("in.tif"), "TIFF", tiffinfo=private)
        result = self.convert("in.tif", "out.png")
        self.assertEqual(result.stderr.splitlines(),
                         ["kelhost: note: '" + self.path("in.tif") +
                          "': TIFFReadDirectory: Unknown field with tag 65000 (0xfde8) encountered"])

    def test_sixteen_bit_grey_is_rounded_to_eight(self):
        for source, options in (("in.png", ["-define", "png:color-type=0"]), ("in.tif", ["-colorspace", "Gray"])):
            with self.subTest(source):
                magick(["-size", f"{WIDTH}x{HEIGHT}", "gradient:", "-depth", "16", *options], self.path(source))
                self.convert(source, "out.png")
                wide = grey16_values(self.path(source))
                self.assertTrue(any(v % 257 for v in wide), "the fixture has values that truncating would get wrong")
                with Image.open(self.path("out.png")) as ours:
                    got = list(ours.convert("L").getdata())
                self.assertEqual(got, [(v * 255 + 32767) // 65535 for v in wide])


class DamagedFilesTest(Scratch):
    def jpeg(self):
        buffer = io.BytesIO()
        gradient().resize((256, 192)).save(buffer, "JPEG", quality=90)
        return buffer.getvalue()

    def png(self):
        buffer = io.BytesIO()
        gradient().resize((256, 192)).save(buffer, "PNG")
        return buffer.getvalue()

    def tiff(self, **options):
        buffer = io.BytesIO()
        gradient().resize((256, 192)).save(buffer, "TIFF", **options)
        return buffer.getvalue()

    @staticmethod
    def tiff_tag(tiff, tag):
        """Where the value of a tag of the first directory stands, and its type."""
        directory = struct.unpack("<I", tiff[4:8])[0]
        for entry in range(struct.unpack("<H", tiff[directory:directory + 2])[0]):
            at = directory + 2 + 12 * entry
            number, kind = struct.unpack("<HH", tiff[at:at + 4])
            if number == tag:
                return at + 8, kind
        raise KeyError(tag)

    def tiff_cases(self):
        # Pillow writes an uncompressed TIFF's directory before its pixels,
        # and a compressed one's after them.
        plain, deflated, lzw = self.tiff(), self.tiff(compression="tiff_adobe_deflate"), self.tiff(compression="tiff_lzw")
        strip_at, _ = self.tiff_tag(plain, 273)
        pixels = struct.unpack("<I", plain[strip_at:strip_at + 4])[0]
        tall = bytearray(plain)
        height_at, kind = self.tiff_tag(plain, 257)
        tall[height_at:height_at + 4] = struct.pack("<I" if kind == 4 else "<HH", *((192 * 8,) if kind == 4 else (192 * 8, 0)))
        # The first strip's second half garbled: deflate's codes go wrong.
        with Image.open(io.BytesIO(deflated)) as strips:
            middle = strips.tag_v2[273][0] + strips.tag_v2[279][0] // 2
            end = strips.tag_v2[273][0] + strips.tag_v2[279][0]
        garbled = bytearray(deflated)
        garbled[middle:end] = bytes(b ^ 0x5A for b in deflated[middle:end])
        return [
            ("tiff cut in its pixels", "in.tif", plain[:pixels + (len(plain) - pixels) // 2]),
            ("tiff declaring more rows than it holds", "in.tif", bytes(tall)),
            ("tiff with damaged deflate data", "in.tif", bytes(garbled)),
            ("tiff cut in its directory", "in.tif", lzw[:-30]),
            ("tiff of its header alone", "in.tif", plain[:8]),
            ("tiff of its signature alone", "in.tif", plain[:4]),
        ]

    @staticmethod
    def encoded(fmt, **options):
        buffer = io.BytesIO()
        picture = gradient().resize((256, 192))
        (picture.quantize(64) if fmt == "GIF" else picture).save(buffer, fmt, **options)
        return buffer.getvalue()

    @staticmethod
    def scan_start(jpeg):
        return jpeg.index(b"\xff\xda")

    def cases(self):
        jpeg, png = self.jpeg(), self.png()
        sof = jpeg.index(b"\xff\xc0")
        scan = self.scan_start(jpeg)
        tall = bytearray(jpeg)
        tall[sof + 5:sof + 7] = struct.pack(">H", 32767 // 64)  # rows declared that the data does not hold
        # A run of bytes that ends in a marker where none may stand: the
        # decoder loses its place in the scan.
        garbled = bytearray(jpeg)
        middle = scan + (len(jpeg) - scan) // 2
        garbled[middle:middle + 40] = b"\xff" * 39 + b"\xd5"
        idat = png.index(b"IDAT")
        bad_crc = bytearray(png)
        bad_crc[idat + 10] ^= 0xFF
        return [
            ("jpeg cut in its header", "in.jpg", jpeg[:scan - 20]),
            ("jpeg cut in its scan", "in.jpg", jpeg[:scan + (len(jpeg) - scan) // 2]),
            ("jpeg declaring more rows than it holds", "in.jpg", bytes(tall)),
            ("jpeg damaged mid-scan", "in.jpg", bytes(garbled)),
            ("jpeg of its signature alone", "in.jpg", jpeg[:3]),
            ("png cut in its image data", "in.png", png[:idat + (len(png) - idat) // 2]),
            ("png cut before its image data", "in.png", png[:40]),
            ("png with a damaged image chunk", "in.png", bytes(bad_crc)),
            ("png without its end", "in.png", png[:-12]),
            *self.gif_and_webp_cases(),
            *self.tiff_cases(),
        ]

    def gif_and_webp_cases(self):
        gif = self.encoded("GIF")
        lossy, lossless = self.encoded("WEBP", quality=80), self.encoded("WEBP", lossless=True)
        frame = gif.index(b"\x2c\x00\x00\x00\x00")  # the image descriptor at 0, 0
        data = frame + 10  # its LZW code size, then the blocks
        bad_code_size = bytearray(gif)
        bad_code_size[data] = 12  # above GIF's 8 bits
        tall = bytearray(gif)
        tall[frame + 7:frame + 9] = struct.pack("<H", 60000)  # rows the data does not hold
        bad_lossless = bytearray(lossless)
        bad_lossless[20] ^= 0xFF  # VP8L's signature byte
        return [
            ("gif cut in its image data", "in.gif", gif[:data + (len(gif) - data) // 2]),
            ("gif cut before its first frame", "in.gif", gif[:frame]),
            ("gif without its trailer", "in.gif", gif[:-1]),
            ("gif with a bad code size", "in.gif", bytes(bad_code_size)),
            ("gif declaring more rows than it holds", "in.gif", bytes(tall)),
            ("gif of its signature alone", "in.gif", gif[:6]),
            ("webp cut in its bitstream", "in.webp", lossy[:len(lossy) // 2]),
            ("webp of its RIFF header alone", "in.webp", lossy[:12]),
            ("lossless webp cut in its bitstream", "in.webp", lossless[:len(lossless) // 2]),
            ("lossless webp with a damaged header", "in.webp", bytes(bad_lossless)),
        ]

    def test_refused_with_one_line_and_no_file(self):
        for number, (name, source, data) in enumerate(self.cases()):
            with self.subTest(name):
                with open(self.path(source), "wb") as file:
                    file.write(data)
                for output in (f"out{number}.png", f"out{number}.jpg", f"out{number}.tif"):
                    result = run_kelhost("convert", self.path(source), "-o", self.path(output))
                    self.assertEqual(result.returncode, 2, result.stderr)
                    lines = result.stderr.strip().splitlines()
                    self.assertEqual(len(lines), 1, result.stderr)
                    self.assertIn(source, lines[0])
                    self.assertFalse(os.path.exists(self.path(output)))


# What turns a picture of each EXIF orientation upright.
TURNS_UPRIGHT = {2: Image.Transpose.FLIP_LEFT_RIGHT, 3: Image.Transpose.ROTATE_180, 4: Image.Transpose.FLIP_TOP_BOTTOM,
                 5: Image.Transpose.TRANSPOSE, 6: Image.Transpose.ROTATE_270, 7: Image.Transpose.TRANSVERSE,
                 8: Image.Transpose.ROTATE_90}


class MetadataTest(Scratch):
    def photo(self, name, fmt, orientation=1):
        """A picture with EXIF (a camera's make, an orientation), XMP, an ICC
        profile and 300 dpi."""
        gradient().save(self.path(name), fmt, dpi=(300, 300), icc_profile=srgb_profile())
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-Make=Kelpo Camera", f"-Orientation#={orientation}",
                        "-ExposureTime=1/250", "-ISO=200", "-XMP-dc:Title=kelpo title", self.path(name)], check=True)

    def test_kept_within_and_across_formats(self):
        for source, fmt in (("in.jpg", "JPEG"), ("in.png", "PNG"), ("in.webp", "WEBP"), ("in.tif", "TIFF")):
            self.photo(source, fmt)
            for output in ("out.jpg", "out.png", "out.webp", "out.tif"):
                with self.subTest(source=source, output=output):
                    result = self.convert(source, output)
                    # A PNG's text chunks (exiftool puts the make in one too)
                    # are noted in a JPEG; nothing else may be.
                    self.assertNotRegex(result.stderr, "keeps no (EXIF|XMP|colour profile)")
                    resolution = "-IFD0:XResolution" if output.endswith(".tif") else "-JFIF:XResolution"
                    tags = exiftool(self.path(output), "-Make", "-Orientation", "-ExposureTime", "-ISO", "-XMP-dc:Title",
                                    "-ProfileDescription", resolution, "-PixelsPerUnitX")
                    self.assertEqual(tags.get("Make"), "Kelpo Camera")
                    self.assertEqual(tags.get("Orientation"), 1)
                    self.assertAlmostEqual(tags.get("ExposureTime"), 1 / 250)
                    self.assertEqual(tags.get("ISO"), 200)
                    self.assertEqual(tags.get("Title"), "kelpo title")
                    self.assertEqual(tags.get("ProfileDescription"), "sRGB built-in")
                    if source.endswith(".webp") or output.endswith(".webp"):
                        continue  # a WebP's resolution is its EXIF's: see test_webp_resolution_is_the_exifs
                    if output.endswith(".png"):
                        self.assertEqual(tags.get("PixelsPerUnitX"), round(300 / 0.0254))
                    else:
                        self.assertEqual(tags.get("XResolution"), 300)

    def test_webp_resolution_is_the_exifs(self):
        gradient().save(self.path("in.webp"), "WEBP", lossless=True)
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-EXIF:XResolution=240", "-EXIF:YResolution=240",
                        "-EXIF:ResolutionUnit#=2", self.path("in.webp")], check=True)
        self.convert("in.webp", "out.png")
        self.assertEqual(exiftool(self.path("out.png"), "-PixelsPerUnitX").get("PixelsPerUnitX"), round(240 / 0.0254))
        # A resolution from a PNG's pHYs has no place in a WebP without EXIF.
        gradient().save(self.path("dpi.png"), dpi=(300, 300))
        result = self.convert("dpi.png", "out.webp")
        self.assertIn("'out.webp' keeps no resolution", result.stderr.replace(self.dir + os.sep, ""))

    def test_gif_keeps_the_profile_and_xmp_and_notes_the_rest(self):
        self.photo("in.jpg", "JPEG")
        gradient().quantize(64).save(self.path("in.gif"), "GIF")
        with open(self.path("srgb.icc"), "wb") as profile:
            profile.write(srgb_profile())
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-XMP-dc:Title=kelpo title",
                        "-ICC_Profile<=" + self.path("srgb.icc"), self.path("in.gif")], check=True)
        for source, output in (("in.jpg", "out.gif"), ("in.gif", "out.png"), ("in.gif", "back.gif")):
            with self.subTest(source=source, output=output):
                result = self.convert(source, output)
                tags = exiftool(self.path(output), "-XMP-dc:Title", "-ProfileDescription")
                self.assertEqual(tags.get("Title"), "kelpo title")
                self.assertEqual(tags.get("ProfileDescription"), "sRGB built-in")
                self.assertNotRegex(result.stderr, "keeps no (XMP|colour profile)")
        result = self.convert("in.jpg", "out.gif")
        for piece in ("resolution", "EXIF"):
            with self.subTest(piece):
                self.assertRegex(result.stderr, "out.gif' keeps no " + piece)

    def test_strip_writes_none(self):
        for source, fmt in (("in.jpg", "JPEG"), ("in.png", "PNG"), ("in.webp", "WEBP"), ("in.tif", "TIFF")):
            self.photo(source, fmt)
            for output in ("out.jpg", "out.png", "out.webp", "out.tif"):
                with self.subTest(source=source, output=output):
                    self.convert(source, output, "--strip")
                    tags = exiftool(self.path(output), "-ExifIFD:all", "-Make", "-Orientation", "-IFD0:XResolution",
                                    "-XMP:all", "-IPTC:all", "-ICC_Profile:all", "-PixelsPerUnitX",
                                    "-JFIF:ResolutionUnit")
                    self.assertEqual(set(tags) - {"SourceFile", "ResolutionUnit"}, set())
                    self.assertIn(tags.get("ResolutionUnit", 0), (0, None))

    def test_iptc_kept_where_the_output_has_a_place_for_it(self):
        for source, fmt in (("in.jpg", "JPEG"), ("in.tif", "TIFF")):
            gradient().save(self.path(source), fmt)
            subprocess.run(["exiftool", "-q", "-overwrite_original", "-IPTC:Keywords=kelp", "-IPTC:Keywords=tide",
                            "-IPTC:City=Tidewater", "-IPTC:Caption-Abstract=" + "a long caption " * 20,
                            self.path(source)], check=True)
            for output in ("out.jpg", "out.tif"):
                with self.subTest(source=source, output=output):
                    result = self.convert(source, output)
                    self.assertNotIn("IPTC", result.stderr)
                    tags = exiftool(self.path(output), "-IPTC:Keywords", "-IPTC:City", "-IPTC:Caption-Abstract")
                    self.assertEqual(tags.get("Keywords"), ["kelp", "tide"])
                    self.assertEqual(tags.get("City"), "Tidewater")
                    self.assertEqual(tags.get("Caption-Abstract"), "a long caption " * 20)
            with self.subTest(source=source, output="out.png"):
                result = self.convert(source, "out.png")
                self.assertIn("'" + self.path("out.png") + "' keeps no IPTC: kelhost writes PNG files without it",
                              result.stderr)

    def test_a_tiff_orientation_is_kept_without_auto_orient(self):
        for source, fmt in (("in.tif", "TIFF"), ("in.jpg", "JPEG")):
            gradient().save(self.path(source), fmt)
            subprocess.run(["exiftool", "-q", "-overwrite_original", "-Orientation#=6", self.path(source)], check=True)
            for output in ("out.tif", "out.jpg", "out.png"):
                with self.subTest(source=source, output=output):
                    self.convert(source, output)
                    self.assertEqual(exiftool(self.path(output), "-Orientation").get("Orientation"), 6)
                    with Image.open(self.path(output)) as ours:
                        self.assertEqual(ours.size, (WIDTH, HEIGHT))

    def test_auto_orient_turns_all_eight_and_says_one(self):
        for source in ("in.jpg", "in.png", "in.webp", "in.tif"):
            for orientation in range(1, 9):
                with self.subTest(source=source, orientation=orientation):
                    # The JPEG is a lossless container here: its pixels are
                    # compared as Pillow reads them.
                    kind = {".jpg": "JPEG", ".png": "PNG", ".tif": "TIFF", "webp": "WEBP"}[source[-4:]]
                    gradient().save(self.path(source), kind, quality=100, lossless=True)
                    subprocess.run(["exiftool", "-q", "-overwrite_original", f"-Orientation#={orientation}",
                                    self.path(source)], check=True)
                    for output in ("out.png", "out.jpg", "out.webp", "out.tif"):
                        self.convert(source, output, "--auto-orient")
                        said = exiftool(self.path(output), "-Orientation").get("Orientation")
                        # A TIFF that says 1 and has no other EXIF gives a
                        # JPEG or PNG none, which means 1.
                        upright_already = kind == "TIFF" and orientation == 1 and not output.endswith(".tif")
                        self.assertEqual(said, None if upright_already else 1)
                    # Pillow turns a TIFF upright as it reads it.
                    with Image.open(self.path(source)) as original:
                        upright = original.convert("RGB")
                        if orientation != 1 and kind != "TIFF":
                            upright = upright.transpose(TURNS_UPRIGHT[orientation])
                    for output in ("out.png", "out.tif"):
                        with Image.open(self.path(output)) as ours:
                            self.assertEqual(ours.size, upright.size)
                            self.assertEqual(list(ours.convert("RGB").getdata()), list(upright.getdata()))

    def test_resolution_only_where_given(self):
        gradient().save(self.path("none.png"))
        self.convert("none.png", "out.png")
        self.assertNotIn("pHYs", [kind for kind, _ in png_chunks(file_bytes(self.path("out.png")))])
        gradient().save(self.path("72.jpg"), dpi=(72, 72))
        self.convert("72.jpg", "72.png")
        self.assertEqual(exiftool(self.path("72.png"), "-PixelsPerUnitX").get("PixelsPerUnitX"), 2835)
        self.convert("72.png", "back.jpg")
        self.assertEqual(exiftool(self.path("back.jpg"), "-JFIF:XResolution").get("XResolution"), 72)

    def test_resolution_from_the_exif_where_the_jfif_header_gives_none(self):
        # (JFIF header, EXIF's resolution and unit, the pixels per metre of a
        # PNG made from it; None: no pHYs). exiftool's units: 1 none, 2
        # inches, 3 centimetres.
        cases = (
            ("none", (240, 2), round(240 / 0.0254)),
            ("none", (240, None), round(240 / 0.0254)),
            ("aspect", (200, 2), round(200 / 0.0254)),
            ("none", (100, 3), 10000),
            ("none", (300, 1), None),
            ("72 dpi", (300, 2), 2835),
        )
        for jfif, (exif_dpi, unit), pixels_per_metre in cases:
            with self.subTest(jfif=jfif, exif=exif_dpi, unit=unit):
                options = {"dpi": (72, 72)} if jfif == "72 dpi" else {}
                gradient().save(self.path("in.jpg"), "JPEG", **options)
                tags = [f"-EXIF:XResolution={exif_dpi}", f"-EXIF:YResolution={exif_dpi}"]
                if unit is not None:
                    tags.append(f"-EXIF:ResolutionUnit#={unit}")
                if jfif == "none":
                    tags.append("-JFIF:all=")
                subprocess.run(["exiftool", "-q", "-overwrite_original", *tags, self.path("in.jpg")], check=True)
                made = exiftool(self.path("in.jpg"), "-JFIF:ResolutionUnit", "-EXIF:XResolution")
                self.assertEqual(made.get("XResolution"), exif_dpi)
                self.assertEqual("ResolutionUnit" in made, jfif != "none")
                self.convert("in.jpg", "out.png")
                chunks = dict(png_chunks(file_bytes(self.path("out.png"))))
                if pixels_per_metre is None:
                    self.assertNotIn("pHYs", chunks)
                else:
                    self.assertEqual(struct.unpack(">IIB", chunks["pHYs"]), (pixels_per_metre, pixels_per_metre, 1))

    def test_a_bmp_embeds_the_profile_in_a_v5_header(self):
        self.photo("in.png", "PNG")
        self.convert("in.png", "out.bmp")
        bmp = file_bytes(self.path("out.bmp"))
        header_size, cs_type = struct.unpack_from("<I", bmp, 14)[0], bmp[14 + 56:14 + 60]
        profile_at, profile_size = struct.unpack_from("<II", bmp, 14 + 112)
        self.assertEqual((header_size, cs_type), (124, b"DEBM"))  # 'MBED', little-endian
        with Image.open(self.path("in.png")) as original:
            self.assertEqual(bmp[14 + profile_at:14 + profile_at + profile_size], original.info["icc_profile"])
        # Read back, the profile goes on; the pixels are those of a BMP without it.
        self.convert("out.bmp", "back.png")
        self.assertEqual(exiftool(self.path("back.png"), "-ProfileDescription").get("ProfileDescription"),
                         "sRGB built-in")
        self.convert("in.png", "plain.bmp", "--strip")
        self.assertEqual(struct.unpack_from("<I", file_bytes(self.path("plain.bmp")), 14)[0], 40)
        with Image.open(self.path("out.bmp")) as ours, Image.open(self.path("plain.bmp")) as plain:
            self.assertEqual(list(ours.getdata()), list(plain.getdata()))
        # A profile said to lie past the file's end is left out; the pixels still read.
        cut = bytearray(bmp)
        struct.pack_into("<I", cut, 14 + 112, len(bmp))
        with open(self.path("cut.bmp"), "wb") as out:
            out.write(cut)
        self.convert("cut.bmp", "cut.png")
        self.assertNotIn("ProfileDescription", exiftool(self.path("cut.png"), "-ProfileDescription"))

    def test_palette_transparency_kept(self):
        make_palette(16, transparency=3)(self.path("in.png"))
        self.convert("in.png", "out.png")
        chunks = dict(png_chunks(file_bytes(self.path("out.png"))))
        self.assertEqual(chunks["tRNS"][3], 0)
        # A TIFF's colour map holds no opacities: the pixels go out with alpha.
        for colours in (16, 256):
            with self.subTest(colours=colours):
                make_palette(colours, transparency=3)(self.path("in.png"))
                result = self.convert("in.png", "out.tif")
                self.assertNotIn("opaque", result.stderr)
                with Image.open(self.path("in.png")) as original, Image.open(self.path("out.tif")) as ours:
                    self.assertEqual(ours.mode, "RGBA")
                    self.assertEqual(list(ours.getdata()), list(original.convert("RGBA").getdata()))

    def test_gif_transparency_round_trip(self):
        make_palette(16, transparency=3)(self.path("in.png"))
        make_gif(16, transparency=3)(self.path("in.gif"))
        for source, output in (("in.png", "out.gif"), ("in.gif", "out.gif"), ("in.gif", "out.png"),
                               ("in.gif", "out.webp")):
            with self.subTest(source=source, output=output):
                self.convert(source, output, "--lossless")
                with Image.open(self.path(source)) as original, Image.open(self.path(output)) as ours:
                    if output.endswith(".gif"):
                        self.assertEqual(ours.info.get("transparency"), 3)
                    self.assertEqual(list(ours.convert("RGBA").getdata()), list(original.convert("RGBA").getdata()))


class FramesTest(Scratch):
    def test_the_frames_left_are_noted(self):
        for source, fmt in (("in.gif", "GIF"), ("in.webp", "WEBP")):
            with self.subTest(source):
                make_animation(fmt)(self.path(source))
                result = self.convert(source, "out.png")
                self.assertIn("in." + fmt.lower() + "' has 3 frames: kelhost reads the first and leaves the other 2",
                              result.stderr)
                gradient().save(self.path("one." + fmt.lower()), fmt)
                self.assertNotIn("frames", self.convert("one." + fmt.lower(), "one.png").stderr)


class GifWriterTest(Scratch):
    def test_colours_kept_up_to_256_and_reduced_with_a_note_beyond(self):
        few = gradient().quantize(200).convert("RGB")
        few.save(self.path("few.png"))
        result = self.convert("few.png", "few.gif")
        self.assertNotIn("colours", result.stderr)
        with Image.open(self.path("few.gif")) as ours:
            self.assertEqual(list(ours.convert("RGB").getdata()), list(few.getdata()))
        gradient().save(self.path("many.png"))
        result = self.convert("many.png", "many.gif")
        self.assertIn("reduced from the picture's more than 256", result.stderr)
        with Image.open(self.path("many.gif")) as ours:
            self.assertEqual(ours.size, (WIDTH, HEIGHT))
            self.assertLessEqual(len(ours.convert("RGB").getcolors(1 << 16)), 256)

    def test_transparent_pixels_of_a_32_bit_picture_stay_transparent(self):
        picture = gradient().quantize(100).convert("RGBA")
        picture.putdata([(0, 0, 0, 0) if i % WIDTH < 10 else p for i, p in enumerate(picture.getdata())])
        picture.save(self.path("in.png"))
        self.convert("in.png", "out.gif")
        with Image.open(self.path("out.gif")) as ours:
            got = list(ours.convert("RGBA").getdata())
        expected = list(picture.getdata())
        self.assertEqual([p[3] for p in got], [p[3] for p in expected])
        self.assertEqual([p for p in got if p[3]], [p for p in expected if p[3]])


class WebpWriterTest(Scratch):
    @staticmethod
    def chunk_kinds(path):
        data, kinds, at = file_bytes(path), [], 12
        while at < len(data):
            kind, length = struct.unpack("<4sI", data[at:at + 8])
            kinds.append(kind.decode("latin-1"))
            at += 8 + length + (length & 1)
        return kinds

    def test_quality(self):
        gradient().save(self.path("in.png"))
        sizes = {}
        for quality in (10, 50, 90, 100):
            self.convert("in.png", f"q{quality}.webp", "--quality", str(quality))
            sizes[quality] = os.path.getsize(self.path(f"q{quality}.webp"))
            self.assertEqual(self.chunk_kinds(self.path(f"q{quality}.webp")), ["VP8 "])
        self.assertEqual(sorted(sizes.values()), [sizes[q] for q in (10, 50, 90, 100)])
        self.assertEqual(len(set(sizes.values())), 4, sizes)
        self.convert("in.png", "default.webp")
        self.assertEqual(file_bytes(self.path("default.webp")), file_bytes(self.path("q90.webp")))

    def test_lossless_keeps_every_pixel_and_reaches_a_batchs_workers(self):
        picture = gradient("RGBA")
        picture.putalpha(Image.linear_gradient("L").resize((WIDTH, HEIGHT)))
        picture.save(self.path("in.png"))
        self.convert("in.png", "out.webp", "--lossless")
        result = run_kelhost("convert", self.path("in.png"), "-O", self.path("batch"), "--format", "webp", "--lossless")
        self.assertEqual(result.returncode, 0, result.stderr)
        for output in ("out.webp", os.path.join("batch", "in.webp")):
            with self.subTest(output):
                self.assertIn("VP8L", self.chunk_kinds(self.path(output)))
                with Image.open(self.path(output)) as ours:
                    self.assertEqual(list(ours.getdata()), list(picture.getdata()))


class TiffWriterTest(Scratch):
    def test_each_kind_is_written_deflated_with_its_pixels(self):
        # (the input, what the TIFF holds: exiftool's photometric
        # interpretation and bits a sample)
        cases = (
            ("rgb", make_png("RGB"), 2, "8 8 8"),
            ("rgba", make_png("RGBA"), 2, "8 8 8 8"),
            ("palette 16", make_palette(16), 3, 4),
            ("palette 256", make_palette(256), 3, 8),
            ("grey", make_png("L"), 1, 8),
            ("black and white", make_png("1"), 1, 1),
        )
        for name, make, photometric, bits in cases:
            with self.subTest(name):
                make(self.path("in.png"))
                self.convert("in.png", "out.tif")
                tags = exiftool(self.path("out.tif"), "-Compression", "-PhotometricInterpretation", "-BitsPerSample")
                self.assertEqual(tags.get("Compression"), 8)  # deflate
                self.assertEqual(tags.get("PhotometricInterpretation"), photometric)
                self.assertEqual(tags.get("BitsPerSample"), bits)
                with Image.open(self.path("in.png")) as original, Image.open(self.path("out.tif")) as ours:
                    self.assertEqual(list(ours.convert("RGBA").getdata()), list(original.convert("RGBA").getdata()))


class JpegWriterTest(Scratch):
    def test_quality_and_chroma(self):
        gradient().save(self.path("in.png"))
        sizes = {}
        for quality, sampling in ((10, "2 2"), (75, "2 2"), (90, "1 1"), (100, "1 1")):
            with self.subTest(quality=quality):
                self.convert("in.png", f"q{quality}.jpg", "--quality", str(quality))
                sizes[quality] = os.path.getsize(self.path(f"q{quality}.jpg"))
                self.assertEqual(exiftool(self.path(f"q{quality}.jpg"), "-YCbCrSubSampling").get("YCbCrSubSampling"),
                                 sampling)
        self.assertLess(sizes[10], sizes[75])
        self.assertLess(sizes[90], sizes[100])


if __name__ == "__main__":
    unittest.main(verbosity=1)
