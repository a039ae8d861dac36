// The maker page: pictures picked, dropped or found in a folder, put in
// order, with the show's settings (the form is built from the settings
// table of the WebAssembly module), fitted and stored by two workers (one
// per core) and written by the first over the base the page carries for
// Windows or Linux; the show is downloaded and can be previewed with the
// player's worker.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const list = $('list'), skippedBox = $('skipped'), message = $('message');
  const makeButton = $('make'), previewButton = $('preview-button');

  function workerOf(sourceId) {
    const url = URL.createObjectURL(
      new Blob([$(sourceId).textContent], { type: 'text/javascript' }));
    const worker = new Worker(url);
    const pending = new Map();
    let nextId = 1;
    worker.onmessage = (event) => {
      const resolve = pending.get(event.data.id);
      pending.delete(event.data.id);
      if (resolve) resolve(event.data);
    };
    return (job, transfer) => new Promise((resolve) => {
      job.id = nextId++;
      pending.set(job.id, resolve);
      worker.postMessage(job, transfer || []);
    });
  }
  const makers = [workerOf('maker-worker-source'), workerOf('maker-worker-source')];
  const writer = makers[0];
  let player = null;  // the preview's worker, made when first needed

  // For tests and the benchmark: what the page did.
  const record = window.ssaverMaker = {
    state: 'empty', pictures: 0, skipped: [], failed: [], made: null, error: '',
    shown: [], fadeFrames: 0, preview: 'stopped', makeMs: 0,
  };

  function say(text, isError) {
    message.textContent = text;
    message.className = isError ? 'error' : '';
    record.error = isError ? text : '';
  }

  // ---- settings, from the module's table ---------------------------------
  let rows = [];
  const form = $('settings');
  const controls = new Map();
  async function buildForm() {
    rows = (await writer({ type: 'rows' })).rows;
    for (const row of rows) {
      const label = document.createElement('label');
      label.textContent = `${row.name} `;
      let input;
      if (row.kind === 'seconds') {
        input = document.createElement('input');
        input.type = 'number';
        input.min = row.least / 1000;
        input.max = row.most / 1000;
        input.step = 'any';
        input.value = row.default / 1000;
      } else if (row.kind === 'named') {
        input = document.createElement('select');
        row.names.forEach((name, index) => input.add(new Option(name, name, false,
          index === row.default)));
      } else {
        input = document.createElement('input');
        input.type = 'checkbox';
        input.checked = row.default === 1;
      }
      input.name = row.name;
      input.id = `setting-${row.name}`;
      input.addEventListener('change', () => { made = null; });
      const help = document.createElement('small');
      help.textContent = row.help;
      label.append(input, help);
      form.append(label);
      controls.set(row.name, input);
    }
  }

  // The settings set: those whose control differs from the default, each as
  // its row holds it (checked and ranged by the module's own parser).
  async function chosenSettings() {
    const chosen = {};
    for (const row of rows) {
      const input = controls.get(row.name);
      let value;
      if (row.kind === 'switch') {
        value = input.checked ? 1 : 0;
      } else {
        const parsed = await writer({ type: 'parse', name: row.name, text: String(input.value) });
        if (parsed.error !== undefined) throw new Error(parsed.error);
        value = parsed.value;
      }
      if (value !== row.default) chosen[row.name] = value;
    }
    const check = await writer({ type: 'check', settings: chosen });
    if (check.error !== undefined) throw new Error(check.error);
    return chosen;
  }

  // ---- pictures ------------------------------------------------------------
  let pictures = [];  // { file, kind, takenAt, thumbnail }
  let made = null;    // the last show made: { blob, key }

  function sizeText(bytes) {
    return bytes >= 1e6 ? `${(bytes / 1e6).toFixed(1)} MB` : `${Math.ceil(bytes / 1e3)} kB`;
  }

  function render() {
    list.replaceChildren();
    pictures.forEach((picture, index) => {
      const item = document.createElement('li');
      item.draggable = true;
      item.dataset.index = index;
      const image = document.createElement('img');
      if (picture.thumbnail) image.src = picture.thumbnail;
      image.alt = '';
      picture.image = image;
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = picture.file.name;
      const date = document.createElement('span');
      date.className = 'date';
      date.textContent = picture.takenAt.slice(0, 10).replaceAll(':', '-');
      const size = document.createElement('span');
      size.className = 'size';
      size.textContent = sizeText(picture.file.size);
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Remove';
      remove.addEventListener('click', () => {
        if (picture.thumbnail) URL.revokeObjectURL(picture.thumbnail);
        pictures.splice(pictures.indexOf(picture), 1);
        changed();
      });
      item.append(image, name, date, size, remove);
      item.addEventListener('dragstart', (event) => {
        event.dataTransfer.setData('text/x-ssaver-index', String(index));
        item.classList.add('dragging');
      });
      item.addEventListener('dragend', () => item.classList.remove('dragging'));
      item.addEventListener('dragover', (event) => {
        if (event.dataTransfer.types.includes('text/x-ssaver-index')) event.preventDefault();
      });
      item.addEventListener('drop', (event) => {
        const from = Number(event.dataTransfer.getData('text/x-ssaver-index'));
        if (!event.dataTransfer.types.includes('text/x-ssaver-index')) return;
        event.preventDefault();
        event.stopPropagation();
        move(from, index);
      });
      list.append(item);
    });
    skippedBox.replaceChildren();
    if (record.skipped.length) {
      const head = document.createElement('p');
      head.textContent = `Skipped ${record.skipped.length} ` +
        `${record.skipped.length === 1 ? 'file' : 'files'} (ssaver-pack reads HEIC pictures too):`;
      const items = document.createElement('ul');
      for (const { name, reason } of record.skipped) {
        const item = document.createElement('li');
        item.textContent = `${name}: ${reason}`;
        items.append(item);
      }
      skippedBox.append(head, items);
    }
  }

  function changed() {
    made = null;
    record.pictures = pictures.length;
    makeButton.disabled = previewButton.disabled = pictures.length === 0;
    render();
  }

  // Moves the picture at from to the place of the one at to (drag and drop).
  function move(from, to) {
    if (from === to || !pictures[from]) return;
    const [picture] = pictures.splice(from, 1);
    pictures.splice(to, 0, picture);
    changed();
  }

  // Each worker looks at one file at a time: a folder of large photos
  // decoded all at once would take the memory of all of them.
  async function add(files) {
    record.state = 'adding';
    const found = new Array(files.length);
    let next = 0;
    await Promise.all(makers.map(async (ask) => {
      while (next < files.length) {
        const index = next++;
        found[index] = { file: files[index], facts: await ask({ type: 'facts', file: files[index] }) };
      }
    }));
    for (const { file, facts } of found) {
      if (facts.kind === '') {
        record.skipped.push({ name: file.name, reason: 'not a picture' });
      } else if (facts.undecodable) {
        record.skipped.push({ name: file.name, reason: facts.kind === 'HEIF'
          ? 'this browser cannot read HEIC pictures' : `this browser cannot decode this ${facts.kind} picture` });
      } else {
        pictures.push({ file, kind: facts.kind, takenAt: facts.takenAt,
          thumbnail: facts.thumbnail ? URL.createObjectURL(facts.thumbnail) : '' });
      }
    }
    record.state = 'ready';
    changed();
    fillThumbnails();
  }

  // Thumbnails come after the list, one picture per worker at a time, and
  // wait while a show is made: a photo's decoding costs as much as its
  // fitting.
  let filling = false, making = false;
  async function fillThumbnails() {
    if (filling) return;
    filling = true;
    await Promise.all(makers.map(async (ask) => {
      for (;;) {
        const picture = !making && pictures.find((p) => !p.thumbnail && !p.asked);
        if (!picture) break;
        picture.asked = true;
        const reply = await ask({ type: 'thumbnail', file: picture.file });
        if (reply.thumbnail) {
          picture.thumbnail = URL.createObjectURL(reply.thumbnail);
          if (picture.image) picture.image.src = picture.thumbnail;
        }
      }
    }));
    filling = false;
  }

  $('pick-files').addEventListener('change', (e) => add([...e.target.files]));
  $('pick-folder').addEventListener('change', (e) => add([...e.target.files]
    .sort((a, b) => (a.webkitRelativePath < b.webkitRelativePath ? -1 : 1))));

  // A dropped folder's files, with its subfolders, in the order of their paths.
  async function filesOf(entry, path) {
    if (entry.isFile) {
      return [await new Promise((resolve, reject) => entry.file(resolve, reject))];
    }
    const reader = entry.createReader();
    const entries = [];
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (batch.length === 0) break;
      entries.push(...batch);
    }
    entries.sort((a, b) => (a.name < b.name ? -1 : 1));
    const files = [];
    for (const child of entries) files.push(...await filesOf(child, `${path}/${child.name}`));
    return files;
  }
  const zone = $('zone');
  zone.addEventListener('dragover', (event) => {
    if (event.dataTransfer.types.includes('Files')) {
      event.preventDefault();
      zone.classList.add('over');
    }
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', async (event) => {
    if (!event.dataTransfer.types.includes('Files')) return;
    event.preventDefault();
    zone.classList.remove('over');
    const entries = [...event.dataTransfer.items].map((item) => item.webkitGetAsEntry())
      .filter(Boolean);
    const files = [];
    for (const entry of entries) files.push(...await filesOf(entry, entry.name));
    add(files);
  });

  // By entry name's bytes, or oldest date taken first (those without last);
  // ties keep their order.
  const utf8 = new TextEncoder();
  function byteOrder(a, b) {
    const x = utf8.encode(a), y = utf8.encode(b);
    for (let i = 0; i < Math.min(x.length, y.length); ++i) if (x[i] !== y[i]) return x[i] - y[i];
    return x.length - y.length;
  }
  $('by-name').addEventListener('click', () => {
    pictures.sort((a, b) => byteOrder(a.file.name, b.file.name));
    changed();
  });
  $('by-date').addEventListener('click', () => {
    pictures.sort((a, b) => (!a.takenAt || !b.takenAt ? !a.takenAt - !b.takenAt
      : byteOrder(a.takenAt, b.takenAt)));
    changed();
  });

  // ---- making the show ----------------------------------------------------
  async function baseBlob(platform) {
    const text = $(platform === 'windows' ? 'windows-base' : 'linux-base').textContent;
    const packed = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).blob();
  }

  function progress(done, total, began) {
    $('progress').hidden = false;
    $('bar').value = total ? done / total : 0;
    const elapsed = (performance.now() - began) / 1000;
    const left = done ? Math.round(elapsed / done * (total - done)) : null;
    $('progress-text').textContent = `${done} of ${total} pictures` +
      (left !== null && done < total ? `, about ${left} s left` : '');
  }

  async function make() {
    const platform = $('platform').value;
    const fitText = $('fit').value;
    const fit = fitText ? { width: Number(fitText.split('x')[0]),
      height: Number(fitText.split('x')[1]) } : null;
    const settings = await chosenSettings();
    const secret = $('secret').value;
    // What the show is made of (the password's change drops it, see below).
    const key = JSON.stringify([platform, fitText, settings,
      pictures.map((p) => [p.file.name, p.file.size, p.file.lastModified])]);
    if (made && made.key === key) return made.blob;
    const began = performance.now();
    record.state = 'making';
    making = true;
    record.failed = [];
    makeButton.disabled = previewButton.disabled = true;
    const chosen = pictures.slice();
    let abandon = () => {};
    try {
      const named = await writer({ type: 'names', names: chosen.map((p) => p.file.name),
        converted: chosen.map((p) => p.kind !== 'JPEG') });
      if (named.error !== undefined) throw new Error(named.error);
      await Promise.all(makers.map((ask) => ask({ type: 'password', text: secret })));
      const parts = [];
      const begun = await writer({ type: 'begin', base: await baseBlob(platform), settings });
      if (begun.error !== undefined) throw new Error(begun.error);
      parts.push(begun.bytes);
      // Each worker prepares the next picture not claimed; the writer takes
      // them in catalogue order. At most four pictures wait to be written.
      const results = new Map();
      let next = 0, written = 0;
      // Everyone waiting for a change (a picture prepared or written) wakes.
      const waiting = [];
      const changed = () => new Promise((resolve) => waiting.push(resolve));
      const notify = () => { for (const resolve of waiting.splice(0)) resolve(); };
      // A failure ends the work: no picture is claimed after it.
      abandon = () => { next = chosen.length; notify(); };
      const worker = async (ask) => {
        while (next < chosen.length) {
          while (next - written >= 4) await changed();
          if (next >= chosen.length) break;
          const index = next++;
          const reply = await ask({ type: 'prepare', file: chosen[index].file, fit,
            name: named.names[index] });
          results.set(index, reply);
          notify();
        }
      };
      const workers = makers.map(worker);
      let stored = 0;
      progress(0, chosen.length, began);
      while (written < chosen.length) {
        while (!results.has(written)) await changed();
        const reply = results.get(written);
        results.delete(written);
        const name = named.names[written];
        if (reply.error !== undefined || reply.skipped) {
          record.failed.push({ name: chosen[written].file.name,
            reason: reply.error !== undefined ? reply.error : reply.skipped });
        } else {
          const added = await writer({ type: 'add', name, flags: reply.flags, stored: reply.stored,
            uncompressedSize: reply.uncompressedSize }, [reply.stored.buffer]);
          if (added.error !== undefined) throw new Error(added.error);
          parts.push(added.bytes);
          ++stored;
        }
        ++written;
        notify();
        progress(written, chosen.length, began);
      }
      await Promise.all(workers);
      if (stored === 0) throw new Error('No picture could be made into the show');
      const finished = await writer({ type: 'finish' });
      if (finished.error !== undefined) throw new Error(finished.error);
      parts.push(finished.bytes);
      const blob = new Blob(parts, { type: 'application/octet-stream' });
      made = { blob, key };
      record.makeMs = performance.now() - began;
      record.made = { size: blob.size, pictures: stored, failed: record.failed.length };
      const failures = record.failed.map((f) => `${f.name}: ${f.reason}`).join('; ');
      say(`The show holds ${stored} ${stored === 1 ? 'picture' : 'pictures'}` +
        (record.failed.length ? `; ${record.failed.length} skipped (${failures})` : '') + '.',
        false);
      record.state = 'made';
      return blob;
    } finally {
      making = false;
      fillThumbnails();
      abandon();
      await Promise.all(makers.map((ask) => ask({ type: 'password', text: '' })));
      makeButton.disabled = previewButton.disabled = pictures.length === 0;
    }
  }

  // A show made under another password is not the one asked for.
  $('secret').addEventListener('input', () => { made = null; });

  function fileName() {
    const name = $('show-name').value.trim().replace(/[\\/:*?"<>|]/g, '_') || 'show';
    return $('platform').value === 'windows' ? `${name}.scr` : name;
  }

  makeButton.addEventListener('click', async () => {
    try {
      const blob = await make();
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = fileName();
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    } catch (e) {
      record.state = 'failed';
      say(e.message, true);
    }
  });

  // ---- the preview: the player's worker plays the show made ---------------
  const canvas = $('preview');
  let run = null;

  async function preview() {
    const blob = await make();
    if (!player) player = workerOf('player-worker-source');
    stopPreview();
    const info = await player({ type: 'open', file: new File([blob], fileName()) });
    if (info.error !== undefined) throw new Error(info.error);
    canvas.hidden = false;
    canvas.width = canvas.clientWidth * (window.devicePixelRatio || 1);
    canvas.height = Math.round(canvas.width * 9 / 16);
    const me = run = { position: 0, frame: null, count: info.count, timer: 0 };
    record.preview = 'playing';
    record.shown = [];
    record.fadeFrames = 0;
    const ctx = canvas.getContext('2d', { alpha: false });
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    // The settings in the form, read at each picture: a change shows at once.
    const current = () => {
      const value = (name) => controls.get(name);
      return { durationMs: Math.max(500, Number(value('duration').value) * 1000),
        fadeMs: Math.max(0, Number(value('fade').value) * 1000),
        placement: value('placement').value,
        caption: rows.find((r) => r.name === 'caption').names.indexOf(value('caption').value),
        shuffle: value('shuffle').checked };
    };
    await player({ type: 'deck', count: info.count, shuffle: current().shuffle,
      seed: Math.floor(Math.random() * 2 ** 52) });
    const step = async () => {
      if (run !== me) return;
      const now = current();
      const { index } = await player({ type: 'entry', position: me.position });
      const frame = await player({ type: 'compose', index, width: canvas.width,
        height: canvas.height, placement: now.placement, caption: now.caption });
      if (run !== me) { if (frame.frame) frame.frame.close(); return; }
      if (frame.error !== undefined) { stopPreview(); say(frame.error, true); return; }
      record.shown.push(index);
      const previous = me.frame;
      me.frame = frame.frame;
      if (previous && now.fadeMs > 0) {
        const start = performance.now();
        const paint = () => {
          if (run !== me) return;
          const weight = Math.min((performance.now() - start) / now.fadeMs, 1);
          ctx.globalAlpha = 1;
          ctx.drawImage(previous, 0, 0);
          ctx.globalAlpha = weight;
          ctx.drawImage(me.frame, 0, 0);
          ctx.globalAlpha = 1;
          record.fadeFrames += 1;
          if (weight < 1) requestAnimationFrame(paint); else previous.close();
        };
        requestAnimationFrame(paint);
      } else {
        ctx.drawImage(me.frame, 0, 0);
        if (previous) previous.close();
      }
      me.position += 1;
      if (me.position >= me.count) {
        me.position = 0;
        await player({ type: 'nextRound' });
      }
      me.timer = setTimeout(step, now.durationMs);
    };
    // The first picture one second after the start, as the show does.
    me.timer = setTimeout(step, 1000);
  }

  function stopPreview() {
    if (!run) return;
    clearTimeout(run.timer);
    if (run.frame) run.frame.close();
    run = null;
    record.preview = 'stopped';
  }

  previewButton.addEventListener('click', async () => {
    try {
      await preview();
    } catch (e) {
      record.state = 'failed';
      say(e.message, true);
    }
  });
  canvas.addEventListener('click', () => { stopPreview(); canvas.hidden = true; });

  buildForm().then(() => { record.state = 'ready'; });
})();
