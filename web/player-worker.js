// The player's worker: the show's reader (the WebAssembly module) reads the
// dropped file in slices through WORKERFS, and each frame is composed here
// off the page's thread: the entry's bytes and what the native decoder reads
// of its header (size, EXIF orientation, date taken), the browser's decoder
// scaled to the placement the module computes, the backdrop, the caption.
// The page only shows the frames and fades between them.
'use strict';

let module = null;
let mounted = false;
const ready = SsaverPlayerModule().then((m) => { module = m; });

// The backdrop under a blurred placement: the fitted picture's part that
// covers the box made small, blurred and darkened by the module (the native
// show's steps, at the size it gives) and enlarged again. The canvas does
// the scaling the native show's resampler does.
function drawBackdrop(ctx, picture, p, width, height) {
  const tiny = new OffscreenCanvas(p.tw, p.th);
  const t = tiny.getContext('2d', { willReadFrequently: true });
  t.imageSmoothingQuality = 'medium';
  t.drawImage(picture, p.bx, p.by, p.bw, p.bh, 0, 0, p.tw, p.th);
  const image = t.getImageData(0, 0, p.tw, p.th);
  image.data.set(module.blurBackdrop(image.data, p.tw, p.th));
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

// Decodes the picture as p places it. The browser always turns a picture
// by its EXIF orientation; at natural size p's transform turns it back.
async function decode(blob, p, placement, facts) {
  const turned = { imageOrientation: 'from-image' };
  if (placement === 'natural') {
    return createImageBitmap(blob, p.sx, p.sy, p.sw, p.sh, turned);
  }
  const resize = { ...turned, resizeWidth: p.dw, resizeHeight: p.dh, resizeQuality: 'high' };
  const turnedWidth = facts.orientation >= 5 ? facts.height : facts.width;
  const turnedHeight = facts.orientation >= 5 ? facts.width : facts.height;
  if (p.sx === 0 && p.sy === 0 && p.sw === turnedWidth && p.sh === turnedHeight) {
    return createImageBitmap(blob, resize);
  }
  return createImageBitmap(blob, p.sx, p.sy, p.sw, p.sh, resize);
}

async function compose(job) {
  const began = performance.now();
  const facts = module.readPicture(job.index);
  const read = performance.now();
  if (facts.error !== undefined) return facts;
  const { width, height } = job;
  const p = module.place(job.placement, facts.width, facts.height, facts.orientation, width, height);
  let picture;
  try {
    picture = await decode(new Blob([facts.bytes], { type: 'image/jpeg' }), p, job.placement, facts);
  } catch (e) {
    // The browser's decoder gives no reason: the native decoder's is told.
    const failure = module.pictureFailure(job.placement, width, height);
    module.release();
    return { error: failure.error !== undefined ? failure.error
      : `${module.reportName(job.index)}: The picture cannot be decoded` };
  }
  module.release();
  const decoded = performance.now();
  const canvas = new OffscreenCanvas(width, height);
  const ctx = canvas.getContext('2d', { alpha: false });
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, width, height);
  if (job.placement === 'blur') drawBackdrop(ctx, picture, p, width, height);
  if (p.turn) {
    ctx.setTransform(...p.turn);
    ctx.drawImage(picture, 0, 0);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
  } else {
    ctx.drawImage(picture, p.dx, p.dy);
  }
  picture.close();
  drawCaption(ctx, facts.caption, height);
  const composed = performance.now();
  return { frame: canvas.transferToImageBitmap(), readMs: read - began, decodeMs: decoded - read,
    composeMs: composed - read };
}

async function handle(job) {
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
}

// One job at a time, in the order they came: a frame's picture is held by
// the module from its reading until its decode is done.
let queue = ready;
onmessage = (event) => {
  queue = queue.then(() => handle(event.data));
};
