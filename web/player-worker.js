// The player's worker: the show's reader (the WebAssembly module) reads the
// dropped file in slices through WORKERFS, and each frame is composed here
// off the page's thread: the entry's bytes, the browser's decoder scaled to
// the placement the module computes, the backdrop, the caption. The page
// only shows the frames and fades between them.
'use strict';

let module = null;
let mounted = false;
const ready = SsaverPlayerModule().then((m) => { module = m; });

// What a JPEG's header says before any pixel is decoded: its stored size
// (the first frame header's) and its EXIF orientation; null when the bytes
// end before a frame header or are no JPEG. The browser then decodes once,
// straight to the placed size.
function jpegFacts(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 4 || view.getUint16(0) !== 0xffd8) return null;
  let orientation = 1;
  let at = 2;
  while (at + 4 <= bytes.length && bytes[at] === 0xff) {
    const marker = bytes[at + 1];
    const length = view.getUint16(at + 2);
    if (marker === 0xda || marker === 0xd9 || length < 2) break;
    const start = at + 4, end = Math.min(at + 2 + length, bytes.length);
    if (marker === 0xe1 && end - start > 14 && exifSegment(bytes, start)) {
      orientation = tiffOrientation(view, start + 6, end);
    }
    // Frame headers: SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 &&
        marker !== 0xcc && end - start >= 5) {
      const height = view.getUint16(start + 1), width = view.getUint16(start + 3);
      if (width === 0 || height === 0) return null;
      const turned = orientation >= 5 && orientation <= 8;
      return { width: turned ? height : width, height: turned ? width : height };
    }
    at += 2 + length;
  }
  return null;
}

function exifSegment(bytes, start) {
  return bytes[start] === 0x45 && bytes[start + 1] === 0x78 && bytes[start + 2] === 0x69 &&
    bytes[start + 3] === 0x66 && bytes[start + 4] === 0 && bytes[start + 5] === 0;
}

function tiffOrientation(view, base, end) {
  if (end - base < 8) return 1;
  const little = view.getUint16(base) === 0x4949;
  const ifd = base + view.getUint32(base + 4, little);
  if (ifd + 2 > end) return 1;
  const count = view.getUint16(ifd, little);
  for (let i = 0; i < count && ifd + 2 + i * 12 + 12 <= end; ++i) {
    const entry = ifd + 2 + i * 12;
    if (view.getUint16(entry, little) === 0x0112) {
      const value = view.getUint16(entry + 8, little);
      return value >= 1 && value <= 8 ? value : 1;
    }
  }
  return 1;
}

// The EXIF date a caption shows: DateTimeOriginal, else DateTimeDigitized,
// else DateTime, as written ("YYYY:MM:DD hh:mm:ss"); '' when none. Only the
// first APP1 Exif segment is read, within its own bounds.
function exifTakenAt(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 4 || view.getUint16(0) !== 0xffd8) return '';
  let at = 2;
  while (at + 4 <= bytes.length && bytes[at] === 0xff) {
    const marker = bytes[at + 1];
    const length = view.getUint16(at + 2);
    if (marker === 0xda || marker === 0xd9 || length < 2) break;
    const start = at + 4, end = Math.min(at + 2 + length, bytes.length);
    if (marker === 0xe1 && end - start > 14 &&
        String.fromCharCode(...bytes.subarray(start, start + 4)) === 'Exif') {
      return tiffTakenAt(view, start + 6, end);
    }
    at += 2 + length;
  }
  return '';
}

function tiffTakenAt(view, base, end) {
  if (end - base < 8) return '';
  const little = view.getUint16(base) === 0x4949;
  const u16 = (o) => (o + 2 <= end ? view.getUint16(o, little) : 0);
  const u32 = (o) => (o + 4 <= end ? view.getUint32(o, little) : 0);
  const found = {};
  const walk = (ifd, depth) => {
    const at = base + ifd;
    if (depth > 2 || ifd === 0 || at + 2 > end) return;
    const count = u16(at);
    for (let i = 0; i < count; ++i) {
      const entry = at + 2 + i * 12;
      if (entry + 12 > end) return;
      const tag = u16(entry), type = u16(entry + 2), n = u32(entry + 4);
      if (tag === 0x8769) walk(u32(entry + 8), depth + 1);
      if ((tag === 0x9003 || tag === 0x9004 || tag === 0x0132) && type === 2 && n >= 19) {
        const from = base + u32(entry + 8);
        if (from + 19 <= end) {
          found[tag] = String.fromCharCode(
            ...new Uint8Array(view.buffer, view.byteOffset + from, 19));
        }
      }
    }
  };
  walk(u32(base + 4), 0);
  for (const tag of [0x9003, 0x9004, 0x0132]) {
    if (found[tag] && /^\d{4}:\d\d:\d\d/.test(found[tag])) return found[tag];
  }
  return '';
}

// The backdrop under a blurred placement: the fitted picture's part that
// covers the box, made small (1/24 of the box), blurred twice with a box of
// 5 pixels along each axis, darkened to 112/256 and enlarged again.
function drawBackdrop(ctx, picture, p, width, height) {
  const tw = Math.max(Math.floor(width / 24), 1), th = Math.max(Math.floor(height / 24), 1);
  const tiny = new OffscreenCanvas(tw, th);
  const t = tiny.getContext('2d', { willReadFrequently: true });
  t.imageSmoothingQuality = 'medium';
  t.drawImage(picture, p.bx, p.by, p.bw, p.bh, 0, 0, tw, th);
  const image = t.getImageData(0, 0, tw, th);
  const px = image.data;
  const blurLine = (first, count, step) => {
    const line = new Uint8Array(count * 3);
    for (let i = 0; i < count; ++i) for (let c = 0; c < 3; ++c) line[i * 3 + c] = px[first + i * step + c];
    const at = (i, c) => line[Math.min(Math.max(i, 0), count - 1) * 3 + c];
    for (let c = 0; c < 3; ++c) {
      let sum = 0;
      for (let i = -2; i <= 2; ++i) sum += at(i, c);
      for (let i = 0; i < count; ++i) {
        px[first + i * step + c] = Math.floor(sum / 5);
        sum += at(i + 3, c) - at(i - 2, c);
      }
    }
  };
  for (let pass = 0; pass < 2; ++pass) {
    for (let y = 0; y < th; ++y) blurLine(y * tw * 4, tw, 4);
    for (let x = 0; x < tw; ++x) blurLine(x * 4, th, tw * 4);
  }
  for (let i = 0; i < px.length; i += 4) {
    for (let c = 0; c < 3; ++c) px[i + c] = (px[i + c] * 112) >> 8;
  }
  t.putImageData(image, 0, 0);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'low';
  ctx.drawImage(tiny, 0, 0, width, height);
}

// The caption at the bottom left, as the native show lays it out: bold sans
// of a 40th of the screen's height (never below 12 pixels) with that margin
// under and left of its line; light letters over a dark outline and shadow.
function drawCaption(ctx, text, height) {
  if (!text) return;
  const size = Math.max(12, Math.floor(height / 40));
  ctx.font = `bold ${size}px "DejaVu Sans", sans-serif`;
  ctx.textBaseline = 'alphabetic';
  const metrics = ctx.measureText(text);
  // The native line's height, and its letters one pixel in from its corner.
  const line = size + Math.floor(size / 3) + 3;
  const x = size + 1, y = height - size - line + 1 + Math.ceil(metrics.fontBoundingBoxAscent);
  const passes = [[-1, 0, 0, 200], [1, 0, 0, 200], [0, -1, 0, 200], [0, 1, 0, 200],
    [2, 2, 0, 160], [0, 0, 240, 256]];
  for (const [dx, dy, colour, strength] of passes) {
    ctx.globalAlpha = strength / 256;
    ctx.fillStyle = `rgb(${colour},${colour},${colour})`;
    ctx.fillText(text, x + dx, y + dy);
  }
  ctx.globalAlpha = 1;
}

async function compose(job) {
  const began = performance.now();
  const entry = module.readEntry(job.index);
  const read = performance.now();
  if (entry.error !== undefined) return entry;
  const bytes = entry.bytes;
  const { width, height } = job;
  const blob = new Blob([bytes], { type: 'image/jpeg' });
  let picture, p;
  try {
    const facts = job.placement === 'natural' ? null : jpegFacts(bytes);
    if (facts) {
      // Once, straight to the placed size.
      p = module.place(job.placement, facts.width, facts.height, width, height);
      picture = await createImageBitmap(blob, p.sx, p.sy, p.sw, p.sh, {
        imageOrientation: 'from-image', resizeWidth: p.dw, resizeHeight: p.dh,
        resizeQuality: 'high' });
    } else {
      const full = await createImageBitmap(blob, { imageOrientation: 'from-image' });
      p = module.place(job.placement, full.width, full.height, width, height);
      picture = full;
      if (job.placement !== 'natural' && (p.sw !== full.width || p.sh !== full.height ||
                                          p.dw !== full.width || p.dh !== full.height)) {
        picture = await createImageBitmap(full, p.sx, p.sy, p.sw, p.sh,
          { resizeWidth: p.dw, resizeHeight: p.dh, resizeQuality: 'high' });
        full.close();
      }
    }
  } catch (e) {
    return { error: `${module.reportName(job.index)}: The picture cannot be decoded` };
  }
  const canvas = new OffscreenCanvas(width, height);
  const ctx = canvas.getContext('2d', { alpha: false });
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, width, height);
  if (job.placement === 'blur') drawBackdrop(ctx, picture, p, width, height);
  ctx.drawImage(picture, p.dx, p.dy);
  picture.close();
  const takenAt = job.caption & 2 ? exifTakenAt(bytes) : '';
  drawCaption(ctx, module.caption(job.caption, job.index, takenAt), height);
  const decoded = performance.now();
  return { frame: canvas.transferToImageBitmap(), readMs: read - began, composeMs: decoded - read };
}

onmessage = async (event) => {
  await ready;
  const job = event.data;
  let reply;
  try {
    if (job.type === 'open') {
      if (mounted) {
        module.close();
        module.FS.unmount('/show');
        mounted = false;
      }
      try { module.FS.mkdir('/show'); } catch (e) { /* made before */ }
      module.FS.mount(module.WORKERFS, { blobs: [{ name: 'file', data: job.file }] }, '/show');
      mounted = true;
      reply = module.open('/show/file');
    } else if (job.type === 'password') {
      reply = { ok: module.tryPassword(job.text) };
    } else if (job.type === 'deck') {
      module.newDeck(job.count, job.shuffle, job.seed);
      reply = {};
    } else if (job.type === 'entry') {
      reply = { index: module.deckEntry(job.position) };
    } else if (job.type === 'nextRound') {
      module.deckNextRound();
      reply = {};
    } else if (job.type === 'compose') {
      reply = await compose(job);
    }
  } catch (e) {
    reply = { error: String(e && e.message ? e.message : e) };
  }
  reply.id = job.id;
  postMessage(reply, reply.frame ? [reply.frame] : []);
};
